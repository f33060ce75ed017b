// Whole-pixel blitters. Each draw mode is a source reader (how a pixel's
// colour is found) and a combining rule; the frame template walks the clipped
// area once per (reader, rule, mirror), so the per-pixel loop holds no test
// of the mode or the mirror.

#include "graphics/surface/GBlitter.h"

#include <cstring>
#include <type_traits>

#include "graphics/surface/BlendKernels.h"
#include "graphics/surface/BlitFrame.h"

namespace {

using blit::Area;

// The mode's own arguments. Passed by value throughout, so that the compiler
// knows that stores into the target cannot change them.
struct Params {
  uint8_t alpha;
  const uint32_t* table;
  uint32_t key;
};

struct Bgr {
  int b, g, r;
};

// Source readers. Bind takes what the reader needs from the image once per
// call and fails when the image lacks it; Row gives the start of pixel row r;
// kStep is the bytes per source pixel.

struct DirectSource {
  static constexpr int kStep = 3;
  bool Bind(const GImage& image, Params) {
    pixels = image.GetPixels();
    stride = image.GetPitch();
    return pixels != nullptr;
  }
  const uint8_t* Row(int r) const { return pixels + static_cast<ptrdiff_t>(r) * stride; }
  Bgr Colour(const uint8_t* p) const { return {p[0], p[1], p[2]}; }

  const uint8_t* pixels;
  ptrdiff_t stride;
};

// 8-bit values in rows of `width` bytes, looked up in the caller's table.
struct TableSource {
  static constexpr int kStep = 1;
  bool Bind(const GImage& image, Params params) {
    pixels = image.GetPixels();
    stride = image.width;
    table = params.table;
    return pixels != nullptr && table != nullptr;
  }
  const uint8_t* Row(int r) const { return pixels + static_cast<ptrdiff_t>(r) * stride; }
  Bgr Colour(const uint8_t* p) const {
    const uint32_t c = table[*p];
    return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
            static_cast<int>((c >> 16) & 0xFF)};
  }

  const uint8_t* pixels;
  ptrdiff_t stride;
  const uint32_t* table;
};

// Indexes after the block's header, whose first 16 bits give its length and
// whose palette of three-byte colours starts at byte 2.
struct PaletteSource {
  static constexpr int kStep = 1;
  bool Bind(const GImage& image, Params) {
    const uint8_t* block = image.GetPixels();
    if (block == nullptr) return false;
    palette = block + 2;
    pixels = block + (block[0] | (block[1] << 8));
    stride = image.GetPitch();
    return true;
  }
  const uint8_t* Row(int r) const { return pixels + static_cast<ptrdiff_t>(r) * stride; }
  Bgr Colour(const uint8_t* p) const {
    const uint8_t* c = palette + 3 * *p;
    return {c[0], c[1], c[2]};
  }

  const uint8_t* palette;
  const uint8_t* pixels;
  ptrdiff_t stride;
};

// The lighten and darken modes read the plane alone.
struct PlaneOnlySource {
  static constexpr int kStep = 0;
  bool Bind(const GImage&, Params) { return true; }
  const uint8_t* Row(int) const { return nullptr; }
  Bgr Colour(const uint8_t*) const { return {}; }
};

// Combining rules, per channel: d is the target value, c the source value, p
// the plane byte (when kPlane). Skip says when the pixel is left as it is;
// the rules are written without branches so that the compiler may blend
// several pixels at once.

inline bool IsKey(const Bgr& c, uint32_t key) {
  return key == static_cast<uint32_t>(c.b + 256 * c.g + 65536 * c.r);
}

struct OpCopy {
  static constexpr bool kPlane = false;
  static bool Skip(const Bgr&, int, Params) { return false; }
  static int Blend(int, int c, int, Params) { return c; }
};

struct OpKey {
  static constexpr bool kPlane = false;
  static bool Skip(const Bgr& c, int, Params params) { return IsKey(c, params.key); }
  static int Blend(int, int c, int, Params) { return c; }
};

struct OpAlpha {
  static constexpr bool kPlane = false;
  static bool Skip(const Bgr&, int, Params) { return false; }
  static int Blend(int d, int c, int, Params params) { return d + (((c - d) * params.alpha) >> 8); }
};

struct OpKeyAlpha {
  static constexpr bool kPlane = false;
  static bool Skip(const Bgr& c, int, Params params) { return IsKey(c, params.key); }
  static int Blend(int d, int c, int p, Params params) { return OpAlpha::Blend(d, c, p, params); }
};

// A plane byte of 0 gives c exactly.
struct OpPlane {
  static constexpr bool kPlane = true;
  static bool Skip(const Bgr&, int p, Params) { return p == 255; }
  static int Blend(int d, int c, int p, Params) { return c + (((d - c) * p) >> 8); }
};

// A plane byte of 255 gives e = 0 and so d: no skip test needed.
struct OpPlaneAlpha {
  static constexpr bool kPlane = true;
  static bool Skip(const Bgr&, int, Params) { return false; }
  static int Blend(int d, int c, int p, Params params) {
    return d + ((((255 - p) * params.alpha) * (c - d)) >> 16);
  }
};

// A plane byte of 0 gives d: no skip test needed.
struct OpLighten {
  static constexpr bool kPlane = true;
  static bool Skip(const Bgr&, int, Params) { return false; }
  static int Blend(int d, int, int p, Params) { return d + (((255 - d) * p) >> 8); }
};

struct OpDarken {
  static constexpr bool kPlane = true;
  static bool Skip(const Bgr&, int p, Params) { return p == 255; }
  static int Blend(int d, int, int p, Params) { return (d * p) >> 8; }
};

template <class Op>
inline void Combine(uint8_t* d, const Bgr& c, int p, Params params) {
  const bool skip = Op::Skip(c, p, params);
  const int b = Op::Blend(d[0], c.b, p, params);
  const int g = Op::Blend(d[1], c.g, p, params);
  const int r = Op::Blend(d[2], c.r, p, params);
  d[0] = static_cast<uint8_t>(skip ? d[0] : b);
  d[1] = static_cast<uint8_t>(skip ? d[1] : g);
  d[2] = static_cast<uint8_t>(skip ? d[2] : r);
}

// The frame: clip, then walk the area row by row; a mirror only changes
// where each source row starts and which way it is read. Always inlined, so
// that each entry point's processor-specific copy holds its own loop.
template <class Source, class Op, int kMirror>
__attribute__((always_inline)) inline void Blit(GImage* target, const GImage* source, int16_t x, int16_t y,
                                                const GRect* clip, Params params) {
  constexpr bool kMirrorX = (kMirror & 1) != 0;
  constexpr bool kMirrorY = (kMirror & 2) != 0;
  constexpr int kDir = kMirrorX ? -1 : 1;
  uint8_t* targetPixels = target->GetPixels();
  const uint8_t* plane = source->GetPlane();
  Source reader;
  if (targetPixels == nullptr || !reader.Bind(*source, params) || (Op::kPlane && plane == nullptr)) return;
  Area area;
  if (!blit::ClipArea(*target, x, y, source->width, source->height, clip, area)) return;

  const ptrdiff_t targetPitch = target->GetPitch();
  const int col = blit::Mirrored<kMirrorX>(area.col, source->width);
  uint8_t* row = targetPixels + area.top * targetPitch + area.left * 3;
  for (int j = 0; j < area.height; ++j, row += targetPitch) {
    const int r = blit::Mirrored<kMirrorY>(area.row + j, source->height);
    const uint8_t* s = reader.Row(r) + col * Source::kStep;
    if constexpr (std::is_same_v<Source, DirectSource> && std::is_same_v<Op, OpCopy> && !kMirrorX) {
      std::memcpy(row, s, static_cast<size_t>(area.width) * 3);
    } else if constexpr (std::is_same_v<Source, DirectSource> && std::is_same_v<Op, OpPlaneAlpha> &&
                         !kMirrorX) {
      BlendBestKernels().planeAlphaRow(row, s, plane + static_cast<ptrdiff_t>(r) * source->width + col,
                                       area.width, params.alpha);
    } else {
      const uint8_t* p = Op::kPlane ? plane + static_cast<ptrdiff_t>(r) * source->width + col : nullptr;
      for (int i = 0; i < area.width; ++i) {
        Combine<Op>(row + 3 * i, reader.Colour(s + kDir * Source::kStep * i), Op::kPlane ? p[kDir * i] : 0,
                    params);
      }
    }
  }
}

}  // namespace

// The named entry points: four mirrors per mode. The variable arguments are
// the mode's own parameters, each followed by a comma.
#define QUORVEL_BLIT_MEMBER(name, mirror, Source, Op, params, ...)                          \
  QUORVEL_BLIT_CLONES void name(GImage* target, const GImage* source, int16_t x, int16_t y, \
                                __VA_ARGS__ const GRect* clip) {                            \
    Blit<Source, Op, mirror>(target, source, x, y, clip, params);                           \
  }
#define QUORVEL_BLIT_MODE(name, Source, Op, params, ...)                       \
  QUORVEL_BLIT_MEMBER(Blit##name, 0, Source, Op, params, __VA_ARGS__)          \
  QUORVEL_BLIT_MEMBER(Blit##name##MirrorX, 1, Source, Op, params, __VA_ARGS__) \
  QUORVEL_BLIT_MEMBER(Blit##name##MirrorY, 2, Source, Op, params, __VA_ARGS__) \
  QUORVEL_BLIT_MEMBER(Blit##name##MirrorXY, 3, Source, Op, params, __VA_ARGS__)

QUORVEL_BLIT_MODE(Opaque, DirectSource, OpCopy, (Params{0, nullptr, 0}), )
QUORVEL_BLIT_MODE(ColourKey, DirectSource, OpKey, (Params{0, nullptr, source->colourKey}), )
QUORVEL_BLIT_MODE(Plane, DirectSource, OpPlane, (Params{0, nullptr, 0}), )
QUORVEL_BLIT_MODE(PlaneAlpha, DirectSource, OpPlaneAlpha, (Params{alpha, nullptr, 0}), uint8_t alpha, )
QUORVEL_BLIT_MODE(Alpha, DirectSource, OpAlpha, (Params{alpha, nullptr, 0}), uint8_t alpha, )
QUORVEL_BLIT_MODE(ColourKeyAlpha, DirectSource, OpKeyAlpha, (Params{alpha, nullptr, source->colourKey}),
                  uint8_t alpha, )
QUORVEL_BLIT_MODE(Lighten, PlaneOnlySource, OpLighten, (Params{0, nullptr, 0}), )
QUORVEL_BLIT_MODE(Darken, PlaneOnlySource, OpDarken, (Params{0, nullptr, 0}), )
QUORVEL_BLIT_MODE(TablePlaneAlpha, TableSource, OpPlaneAlpha, (Params{alpha, table, 0}),
                  const uint32_t* table, uint8_t alpha, )
QUORVEL_BLIT_MODE(TablePlane, TableSource, OpPlane, (Params{0, table, 0}), const uint32_t* table, )
QUORVEL_BLIT_MODE(Indexed, PaletteSource, OpCopy, (Params{0, nullptr, 0}), )
QUORVEL_BLIT_MODE(IndexedAlpha, PaletteSource, OpAlpha, (Params{alpha, nullptr, 0}), uint8_t alpha, )
QUORVEL_BLIT_MODE(IndexedColourKey, PaletteSource, OpKey, (Params{0, nullptr, source->colourKey}), )
QUORVEL_BLIT_MODE(IndexedColourKeyAlpha, PaletteSource, OpKeyAlpha,
                  (Params{alpha, nullptr, source->colourKey}), uint8_t alpha, )
QUORVEL_BLIT_MODE(IndexedPlane, PaletteSource, OpPlane, (Params{0, nullptr, 0}), )
QUORVEL_BLIT_MODE(IndexedPlaneAlpha, PaletteSource, OpPlaneAlpha, (Params{alpha, nullptr, 0}),
                  uint8_t alpha, )

#undef QUORVEL_BLIT_MODE
#undef QUORVEL_BLIT_MEMBER

void FillRect24(GImage* target, uint32_t colour, const GRect* rect) {
  uint8_t* pixels = target->GetPixels();
  Area area;
  if (pixels == nullptr || rect == nullptr ||
      !blit::ClipArea(*target, rect->left, rect->top, rect->Width(), rect->Height(), nullptr, area)) {
    return;
  }
  const ptrdiff_t pitch = target->GetPitch();
  uint8_t* first = pixels + area.top * pitch + area.left * 3;
  const size_t bytes = static_cast<size_t>(area.width) * 3;
  for (int i = 0; i < area.width; ++i) {
    first[3 * i] = colour & 0xFF;
    first[3 * i + 1] = (colour >> 8) & 0xFF;
    first[3 * i + 2] = (colour >> 16) & 0xFF;
  }
  for (int j = 1; j < area.height; ++j) std::memcpy(first + j * pitch, first, bytes);
}
