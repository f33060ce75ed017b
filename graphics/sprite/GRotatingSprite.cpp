/*
 * Draws an image turned and scaled about its centre, from a cached transformed copy or straight
 * from the source. Update has to run before Draw: it compares pose, frame, smoothing and position
 * with the last ones and redoes only what changed, through ComputeTerms, ComputeRect and
 * UpdateCache in that order. Steps turns the resulting terms and localRect into a walk over the
 * source, which both the cache filling and the direct drawing use. The shared flag `mapped` says
 * whether the terms and rectangles can be used; while it is false nothing is drawn.
 */
#include "graphics/sprite/GRotatingSprite.h"

#include <algorithm>
#include <limits>

#include "base/math/MathRoutines.h"
#include "graphics/anim/GImageTransform.h"
#include "graphics/anim/TransformWalk.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"

namespace {

// The largest side of a cached image; a sprite scaled past it draws
// straight into the target instead.
constexpr int kLargestCache = 2048;

bool FitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}
bool FitsEdge(int64_t v) { return v >= -32768 && v <= 32767; }

// Applied to sources and to the cache alike: the resampling reads and writes three colour bytes
// and one plane byte per pixel.
bool CanResample(const GImage* image) {
  return image != nullptr && image->GetPixels() != nullptr && image->GetPlane() != nullptr &&
         image->GetBytesPerPixel() == 3;
}

// The cubic through four samples, between the second and the third at
// fraction f (0-255).
int Cubic(int q0, int q1, int q2, int q3, int f) {
  const int d0 = q0 - q1, d2 = q2 - q1, d3 = q3 - q1;
  const int k1 = -3 * d0 + 6 * d2 - d3;
  const int k2 = 3 * (d0 + d2);
  const int k3 = -d0 - 3 * d2 + d3;
  const int f2 = (f * f) >> 8;
  const int f3 = (f2 * f) >> 8;
  return q1 + ((k1 * f + k2 * f2 + k3 * f3) >> 8) / 6;
}

// A 4 x 4 cubic sample of one channel: `at(column, row)` reads the source
// from the sample's top-left; four runs across, then one down.
template <typename At>
uint8_t CubicSample(const walk::Sample& s, At at) {
  int runs[4];
  for (int r = 0; r < 4; ++r) runs[r] = Cubic(at(0, r), at(1, r), at(2, r), at(3, r), s.fx);
  // A cubic can overshoot its samples, so the result is clamped; a plain cast would wrap 260 to 4.
  return static_cast<uint8_t>(std::clamp(Cubic(runs[0], runs[1], runs[2], runs[3], s.fy), 0, 255));
}

}  // namespace

GRotatingSprite::GRotatingSprite() {
  drawMode = dmSelfDrawn;
  alpha = 255;
  // No real frame is -1, so the first Update counts as a new frame.
  drawnFrame = GFixed::FromInt(-1);
}

GRotatingSprite::~GRotatingSprite() { delete cachedImage; }

GImage* GRotatingSprite::FrameImage() const {
  return imageSource != nullptr ? imageSource->GetImage(frame.ToInt()) : nullptr;
}

GRotatingSprite::Pose GRotatingSprite::Current() const {
  // Scales are in 1/256 units, so 256 leaves the size unchanged.
  return transformOn ? Pose{angle, scale, xScale, yScale} : Pose{0, 256, 256, 256};
}

void GRotatingSprite::Update() {
  if (!visible && !drawnVisible) return;
  // Brings the angle into 0 to 359: -400 becomes -40, then 320. This comes before Current() so
  // that equal poses compare equal.
  angle %= 360;
  if (angle < 0) angle += 360;
  const Pose pose = Current();
  const bool newFrame = frame != drawnFrame || smooth != lastSmooth;
  if (pose != last || newFrame || x != drawnX || y != drawnY) {
    bool rebuild = newFrame;
    // The old cache shows another frame or another smoothing. A change of pose alone keeps the
    // image, since it may be large enough to refill.
    if (newFrame) {
      delete cachedImage;
      cachedImage = nullptr;
    }
    if (pose != last || rebuild) {
      ComputeTerms(pose);
      // Matches no frame, so the next Update rebuilds again unless drawnFrame has been set to the
      // current frame by then.
      drawnFrame = GFixed::FromInt(-1);
      rebuild = true;
    }
    // Also reached when only the position changed; the terms and the cached pixels then stay as
    // they are and just the rectangle moves.
    ComputeRect();
    if (cacheMode && mapped) {
      if (const GImage* image = FrameImage()) UpdateCache(*image, rebuild);
    }
  }
  last = pose;
  lastSmooth = smooth;
}

// All divisions truncate toward zero and all shifts are arithmetic.
void GRotatingSprite::ComputeTerms(const Pose& pose) {
  // Rules out division by zero below, as well as negative scales.
  mapped = pose.scale > 0 && pose.xScale > 0 && pose.yScale > 0;
  if (!mapped) return;
  const int a = 360 - pose.angle;
  const int64_t c = Cos16(a), s = Sin16(a);
  // The i terms lead from target to source, the f terms from source to target, all in 16.16. With
  // angle 0, scale 512 and xScale 256, inverse is 128, icx is 32768 (half a source pixel per
  // target pixel) and fcx is 131072 (two target pixels per source pixel).
  const int64_t inverse = 65536 / pose.scale;
  icx = ((c * 256) / pose.xScale) * inverse >> 8;
  icy = ((c * 256) / pose.yScale) * inverse >> 8;
  isx = ((s * 256) / pose.xScale) * inverse >> 8;
  isy = ((s * 256) / pose.yScale) * inverse >> 8;
  fcx = ((c * pose.xScale) >> 8) * pose.scale >> 8;
  fcy = ((c * pose.yScale) >> 8) * pose.scale >> 8;
  fsx = ((s * pose.xScale) >> 8) * pose.scale >> 8;
  fsy = ((s * pose.yScale) >> 8) * pose.scale >> 8;
  // Steps narrows these four to 32 bits. At angle 0 with scale and xScale both 1, icx would be
  // 4294967296, so such a sprite is left unmapped.
  mapped = FitsInt32(icx) && FitsInt32(icy) && FitsInt32(isx) && FitsInt32(isy);
}

void GRotatingSprite::ComputeRect() {
  const GImage* image = FrameImage();
  if (image == nullptr || !mapped) return;
  const Pose pose = Current();
  const int64_t w = image->width, h = image->height;
  centreX = static_cast<int>(w / 2);
  centreY = static_cast<int>(h / 2);
  int64_t left, top, right, bottom;
  if (pose.angle == 0) {
    // The shift by 9 removes the scale's 8 bits and halves: a width of 100 at scale 512 gives hx =
    // 100, so the rectangle runs from -50 to 150 around centre 50.
    const int64_t hx = (((w * pose.xScale) >> 8) * pose.scale) >> 9;
    const int64_t hy = (((h * pose.yScale) >> 8) * pose.scale) >> 9;
    left = centreX - hx, top = centreY - hy, right = centreX + hx, bottom = centreY + hy;
  } else {
    int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    const int64_t dxs[2] = {-centreX, w - centreX}, dys[2] = {-centreY, h - centreY};
    // Bit 0 of i picks the left or right edge and bit 1 the top or bottom, giving the four
    // corners. Which corner is outermost depends on the angle, so the bounds are collected over
    // all of them.
    for (int i = 0; i < 4; ++i) {
      const int64_t dx = dxs[i & 1], dy = dys[i >> 1];
      const int64_t X = dx * fcx + dy * fsy + (int64_t{centreX} << 16);
      const int64_t Y = -dx * fsx + dy * fcy + (int64_t{centreY} << 16);
      minX = i == 0 ? X : std::min(minX, X), maxX = i == 0 ? X : std::max(maxX, X);
      minY = i == 0 ? Y : std::min(minY, Y), maxY = i == 0 ? Y : std::max(maxY, Y);
    }
    // The shift rounds down, also for negative values; the + 1 keeps the partly covered last
    // column and row inside.
    left = minX >> 16, top = minY >> 16, right = (maxX >> 16) + 1, bottom = (maxY >> 16) + 1;
  }
  // A frame scaled past the screen's 16-bit coordinates is not drawn.
  if (!FitsEdge(left) || !FitsEdge(top) || !FitsEdge(right) || !FitsEdge(bottom) || !FitsEdge(right - left) ||
      !FitsEdge(bottom - top)) {
    // The extents are tested as well as the edges, since -20000 and 20000 both fit but lie 40000
    // apart. The flag stays false until ComputeTerms runs again.
    mapped = false;
    return;
  }
  localRect.Set(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                static_cast<int>(bottom));
  const int rw = localRect.right - localRect.left, rh = localRect.bottom - localRect.top;
  const int screenLeft = x.ToInt() - rw / 2, screenTop = y.ToInt() - rh / 2;
  // The max keeps the rectangle from turning inside out when the sprite shrinks to fewer than two
  // pixels.
  screenRect.Set(screenLeft, screenTop, std::max(screenLeft, screenLeft + rw - 2),
                 std::max(screenTop, screenTop + rh - 2));
}

void GRotatingSprite::UpdateCache(const GImage& frame, bool rebuild) {
  const Pose pose = Current();
  const int64_t effective = int64_t{pose.scale} * std::max(pose.xScale, pose.yScale) / 256;
  // The cache is sized for the largest scale so far; turning or shrinking reuses it, and only
  // growth past cachedScale replaces it.
  if (effective > cachedScale) {
    delete cachedImage;
    cachedImage = nullptr;
  }
  if (cachedImage == nullptr) {
    cachedScale = static_cast<int>(std::max<int64_t>(effective, 256));
    const uint32_t diagonal =
        ISqrt(static_cast<uint32_t>(frame.height * frame.height + frame.width * frame.width));
    // The diagonal bounds the frame at any angle. A 30 x 40 frame has diagonal 50, so n is 52 at
    // cachedScale 256 and 103 at 512.
    const int64_t n = ((int64_t{diagonal} + 1) * cachedScale >> 8) + 1;
    // With no cache, here or after a failed allocation, Draw renders straight from the source.
    if (n > kLargestCache) return;
    cachedImage =
        GImage::Create(static_cast<int16_t>(n), static_cast<int16_t>(n), 0, dmPlane, nullptr, nullptr);
    if (cachedImage == nullptr) return;
    // A new cache is always filled, also when nothing else changed.
    rebuild = true;
  }
  if (!rebuild) return;
  if (smooth) {
    PrerenderCubic(cachedImage, &frame);
  } else {
    PrerenderBilinear(cachedImage, &frame);
  }
}

walk::Steps GRotatingSprite::Steps() const {
  // The walk starts at the source position under localRect's corner. For a 100-pixel image at
  // angle 0 and scale 512, dx is -100 and icx 32768, which cancels the centre's 50 << 16 and
  // starts at column 0.
  const int64_t dx = localRect.left - centreX, dy = localRect.top - centreY;
  return {dx * icx - dy * isx + (int64_t{centreX} << 16),
          dx * isy + dy * icy + (int64_t{centreY} << 16),
          static_cast<int32_t>(icx),
          static_cast<int32_t>(isy),
          static_cast<int32_t>(-isx),
          static_cast<int32_t>(icy)};
}

void GRotatingSprite::PrerenderBilinear(GImage* cache, const GImage* source) {
  if (!CanResample(source)) return;
  const uint8_t* in = source->GetPixels();
  const uint8_t* plane = source->GetPlane();
  // Colour rows advance by the pitch, plane rows by the width, as the plane has one byte per pixel
  // and no padding.
  const int pitch = source->GetPitch(), width = source->width;
  Prerender(cache, *source, 0, [&](const walk::Sample& s, uint8_t* colour, uint8_t& opacity) {
    for (int ch = 0; ch < 3; ++ch) colour[ch] = static_cast<uint8_t>(walk::SampleColour(in, pitch, s, ch));
    opacity = static_cast<uint8_t>(walk::SamplePlane(plane, width, s));
  });
}

void GRotatingSprite::PrerenderCubic(GImage* cache, const GImage* source) {
  if (!CanResample(source)) return;
  const uint8_t* in = source->GetPixels();
  const uint8_t* plane = source->GetPlane();
  const int pitch = source->GetPitch(), width = source->width;
  // Four by four samples from the top-left one: a source two pixels smaller
  // in the walk's inside test keeps them all in the image.
  Prerender(cache, *source, 2, [&](const walk::Sample& s, uint8_t* colour, uint8_t& opacity) {
    const uint8_t* p = in + s.iv * pitch + s.iu * 3;
    for (int ch = 0; ch < 3; ++ch)
      colour[ch] = CubicSample(s, [&](int c, int r) { return p[r * pitch + c * 3 + ch]; });
    const uint8_t* q = plane + s.iv * width + s.iu;
    opacity = CubicSample(s, [&](int c, int r) { return q[r * width + c]; });
  });
}

// Fills the cache from its top-left corner with the local rectangle's
// samples, never past its size; samples outside the source become
// transparent black.
template <typename SampleFn>
void GRotatingSprite::Prerender(GImage* cache, const GImage& source, int margin, SampleFn sample) {
  // Without `mapped` the terms may not fit the 32 bits that Steps narrows them to.
  if (!CanResample(cache) || !mapped) return;
  uint8_t* out = cache->GetPixels();
  uint8_t* outPlane = cache->GetPlane();
  const int pitch = cache->GetPitch(), width = cache->width;
  // The cache is usually larger than the current rectangle; the min covers the opposite case and
  // keeps writes inside the image.
  const int cols = std::min(localRect.right - localRect.left, static_cast<int>(cache->width));
  const int rows = std::min(localRect.bottom - localRect.top, static_cast<int>(cache->height));
  walk::BlockHold pixels(cache->GetPixelBlock()), plane(cache->GetPlaneBlock());
  walk::Run(
      Steps(), cols, rows, source.width - margin, source.height - margin,
      [&](int col, int row, const walk::Sample& s) {
        sample(s, out + row * pitch + col * 3, outPlane[row * width + col]);
      },
      [&](int col, int row) {
        uint8_t* d = out + row * pitch + col * 3;
        d[0] = d[1] = d[2] = 0;
        outPlane[row * width + col] = 255;
      });
}

void GRotatingSprite::RenderBlend(GImage* target, const GImage* source, const GRect* clip) {
  RenderDirect(target, source, clip, localRect.right - localRect.left - 2,
               localRect.bottom - localRect.top - 2, false);
}

void GRotatingSprite::RenderAdd(GImage* target, const GImage* source, const GRect* clip) {
  RenderDirect(target, source, clip, localRect.right - localRect.left, localRect.bottom - localRect.top,
               true);
}

void GRotatingSprite::RenderDirect(GImage* target, const GImage* source, const GRect* clip, int cols,
                                   int rows, bool add) {
  if (target == nullptr || !mapped) return;
  // Edges are inclusive, so a target 640 wide without a clip gives 0 to 639.
  const GRect all(0, 0, target->width - 1, target->height - 1);
  walk::Render(target, source, Steps(), screenRect.left, screenRect.top, cols, rows,
               clip != nullptr ? *clip : all, alpha, add);
}

void GRotatingSprite::Draw(GImage* target, const GRect* clip) {
  GRect v;
  if (target == nullptr || !mapped || !walk::VisibleArea(*target, clip, screenRect, v)) return;
  const auto left = static_cast<int16_t>(screenRect.left), top = static_cast<int16_t>(screenRect.top);
  // The blits get v, worked out from screenRect, rather than the caller's clip: beyond the current
  // rectangle the cache can still hold pixels of an earlier, larger pose. When both flags are set,
  // subPixel wins over additive.
  if (cacheMode && cachedImage != nullptr) {
    if (subPixel) {
      BlitPlaneAlphaSubPixel(target, cachedImage, left, top, static_cast<int16_t>(x.Fraction()),
                             static_cast<int16_t>(y.Fraction()), alpha, &v);
    } else if (additive) {
      AdditiveBlit(target, cachedImage, left, top, alpha, &v);
    } else {
      BlitPlaneAlpha(target, cachedImage, left, top, alpha, &v);
    }
    return;
  }
  const GImage* image = FrameImage();
  if (image == nullptr) return;
  // Only this path passes on the mirror flag; the two rendering calls below also start at whole
  // pixels.
  if (Current().IsPlain()) {
    walk::BlitUntransformed(target, image, left, top, mirror, subPixel != 0, x.Fraction(), y.Fraction(),
                            alpha, v);
  } else if (additive) {
    RenderAdd(target, image, &v);
  } else {
    RenderBlend(target, image, &v);
  }
}
