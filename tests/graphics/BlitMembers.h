/*
 * Builds one table in which every entry pairs a blitter function with its mode, mirror and
 * sub-pixel flag, and hides the differing argument lists behind a common function pointer. Tests
 * either loop over AllMembers or pick one entry with FindMember, then call its draw with an Extra
 * that holds the optional arguments.
 */
#pragma once
// Every blitter member behind one call shape, so that a test can loop over
// all modes and mirrors.

#include <cstdint>
#include <string>

#include "graphics/surface/GBlitter.h"

namespace testimg {

// The arguments some members take besides the common ones.
struct Extra {
  // The defaults are used when a test sets nothing. `table` is handed on as it is, so a test of
  // the table modes 10 and 12 has to set it first.
  uint8_t alpha = 255;
  const uint32_t* table = nullptr;
  // Passed on by the sub-pixel members only.
  int16_t fx = 0, fy = 0;
};

using DrawFn = void (*)(GImage*, const GImage*, int16_t, int16_t, const Extra&, const GRect*);

// Mode alone does not identify an entry: 2, 3, 13 and 14 each exist in whole-pixel and sub-pixel
// form. Mirror is 0 for none, 1 for X, 2 for Y and 3 for both.
struct Member {
  const char* name;
  int mode;
  int mirror;
  bool subPixel;
  DrawFn draw;

  // The pixels the image covers from its position.
  int SpanWidth(const GImage& image) const { return image.width - (subPixel ? 1 : 0); }
  int SpanHeight(const GImage& image) const { return image.height - (subPixel ? 1 : 0); }
};

// The lambda captures nothing, so it converts to a DrawFn. Its parameter names t, s, x, y, e and c
// are the ones the argument lists in the table must use. The cast to void avoids an
// unused-parameter warning where the call takes nothing from Extra.
#define QUORVEL_TEST_MEMBER(fn, mode, mirror, sub, call)                                       \
  Member {                                                                                     \
#fn, mode, mirror, sub, [](GImage* t, const GImage* s, int16_t x, int16_t y, const Extra& e, \
                               const GRect* c) { (void)e; call; } \
  }
// Makes four entries from one name. `args` comes with its own parentheses, so its commas don't
// split it and it can follow the pasted function name directly.
#define QUORVEL_TEST_MODE(name, mode, sub, args)                                        \
  QUORVEL_TEST_MEMBER(Blit##name, mode, 0, sub, Blit##name args),                       \
      QUORVEL_TEST_MEMBER(Blit##name##MirrorX, mode, 1, sub, Blit##name##MirrorX args), \
      QUORVEL_TEST_MEMBER(Blit##name##MirrorY, mode, 2, sub, Blit##name##MirrorY args), \
      QUORVEL_TEST_MEMBER(Blit##name##MirrorXY, mode, 3, sub, Blit##name##MirrorXY args)

inline const std::vector<Member>& AllMembers() {
  // Built at the first call and kept until the program ends, so references to its entries stay
  // valid. Twenty modes with four mirrors give 80 entries.
  static const std::vector<Member> members = {
      QUORVEL_TEST_MODE(Opaque, 0, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(ColourKey, 1, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(Plane, 2, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(PlaneAlpha, 3, false, (t, s, x, y, e.alpha, c)),
      QUORVEL_TEST_MODE(Alpha, 7, false, (t, s, x, y, e.alpha, c)),
      QUORVEL_TEST_MODE(ColourKeyAlpha, 8, false, (t, s, x, y, e.alpha, c)),
      QUORVEL_TEST_MODE(TablePlaneAlpha, 10, false, (t, s, x, y, e.table, e.alpha, c)),
      QUORVEL_TEST_MODE(TablePlane, 12, false, (t, s, x, y, e.table, c)),
      QUORVEL_TEST_MODE(Lighten, 13, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(Darken, 14, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(Indexed, 16, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(IndexedAlpha, 17, false, (t, s, x, y, e.alpha, c)),
      QUORVEL_TEST_MODE(IndexedColourKey, 18, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(IndexedColourKeyAlpha, 19, false, (t, s, x, y, e.alpha, c)),
      QUORVEL_TEST_MODE(IndexedPlane, 20, false, (t, s, x, y, c)),
      QUORVEL_TEST_MODE(IndexedPlaneAlpha, 21, false, (t, s, x, y, e.alpha, c)),
      QUORVEL_TEST_MODE(PlaneSubPixel, 2, true, (t, s, x, y, e.fx, e.fy, c)),
      QUORVEL_TEST_MODE(PlaneAlphaSubPixel, 3, true, (t, s, x, y, e.fx, e.fy, e.alpha, c)),
      QUORVEL_TEST_MODE(LightenSubPixel, 13, true, (t, s, x, y, e.fx, e.fy, e.alpha, c)),
      QUORVEL_TEST_MODE(DarkenSubPixel, 14, true, (t, s, x, y, e.fx, e.fy, c)),
  };
  return members;
}

#undef QUORVEL_TEST_MODE
#undef QUORVEL_TEST_MEMBER

// The member of `mode` and `mirror` (whole-pixel or sub-pixel).
inline const Member& FindMember(int mode, int mirror, bool subPixel = false) {
  for (const Member& m : AllMembers()) {
    if (m.mode == mode && m.mirror == mirror && m.subPixel == subPixel) return m;
  }
  // Returned when nothing matches, for example for mode 4. Its draw is null, so a caller that
  // isn't sure the member exists must check before calling it.
  static const Member none{"none", -1, 0, false, nullptr};
  return none;
}

}  // namespace testimg
