/*
 * Works out how an image is scaled and rotated, then resamples it. RotateScaleTransform, which the
 * scale and fit variants call, records the destination bounds and the inverse steps in a
 * GImageTransform; the resamplers map destination pixels back into the source with them and blend
 * neighbouring source pixels. The transform must have succeeded first, because a failed one leaves
 * bounds and steps as they were. TransformIntoStore puts the result in a new store slot, while
 * AdditiveBlit separately adds an image's colours onto a target.
 */
#include "graphics/anim/GImageTransform.h"

#include <algorithm>
#include <cmath>

#include "base/math/MathRoutines.h"
#include "graphics/anim/ResampleKernels.h"
#include "graphics/anim/TransformWalk.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/BlitFrame.h"
#include "graphics/surface/GDrawMode.h"

namespace {

// The overall scale and each axis scale must both exceed this, which keeps their product above
// 0.0001 and its inverse below 10000. A 16.16 cosine or sine of at most 65536 times that stays
// below 655360000, so the steps fit 32 bits.
constexpr float kSmallestScale = 0.01f;

// Brings an angle into 0..360 as repeated subtraction or addition of 360
// would (360 itself stays), without looping on huge values; a value that is
// not a number counts as 0.
float NormaliseAngle(float angle) {
  if (!std::isfinite(angle)) return 0.0f;
  if (angle > 360.0f) {
    // fmod gives 0 for whole turns, which is put back to 360: 720 becomes 360, while 725 becomes
    // 5.
    angle = std::fmod(angle, 360.0f);
    if (angle == 0.0f) angle = 360.0f;
  } else if (angle < 0.0f) {
    angle = std::fmod(angle, 360.0f);
    if (angle < 0.0f) angle += 360.0f;
  }
  return angle;
}

// The truncated value when it fits a rectangle edge.
bool ToEdge(float value, int& edge) {
  // The limits are open because the cast truncates toward zero: -32768.5 becomes -32768 and
  // 32767.9 becomes 32767, both still 16-bit values. NaN fails the comparison and is refused
  // before the cast.
  if (!(value > -32769.0f && value < 32768.0f)) return false;
  edge = static_cast<int>(value);
  return true;
}

bool UnrotatedBounds(const GVector2f& centre, int w, int h, float sx, float sy, GRect& bounds) {
  const float width = static_cast<float>(w) * sx;
  const float height = static_cast<float>(h) * sy;
  int left, top, right, bottom;
  if (!ToEdge(centre.x - width / 2, left) || !ToEdge(centre.y - height / 2, top)) return false;
  // The far edges start from the truncated near ones, so a whole-number size survives. A width of
  // 10 about centre 2.5 has its left at -2.5, cut to -2, and its right at 8; taken from the
  // centre, the right would be 7.5, cut to 7, and one column would be lost.
  if (!ToEdge(static_cast<float>(left) + width, right) || !ToEdge(static_cast<float>(top) + height, bottom)) {
    return false;
  }
  bounds.Set(left, top, right, bottom);
  return true;
}

// Integer part, one further out when the value lies beyond zero on that side.
bool OuterEdge(float value, bool low, int& edge) {
  if (!ToEdge(value, edge)) return false;
  // Whole values move out too: both -2.5 and -3.0 end one below their integer part, at -3 and -4,
  // and 7.0 as a high edge gives 8.
  if (low && value < 0.0f) edge -= 1;
  if (!low && value >= 0.0f) edge += 1;
  // The step outward can leave the range that ToEdge checked: 32767.5 truncates to 32767, becomes
  // 32768 and is refused.
  return edge >= -32768 && edge <= 32767;
}

bool RotatedBounds(const GVector2f& centre, int w, int h, int a, float sx, float sy, GRect& bounds) {
  const GVector2f corners[4] = {{0.0f, 0.0f},
                                {static_cast<float>(w), 0.0f},
                                {0.0f, static_cast<float>(h)},
                                {static_cast<float>(w), static_cast<float>(h)}};
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    // The corner is taken relative to the centre and moved back afterwards, so that the image
    // turns about that point and not about its own top-left corner.
    GVector2f p = corners[i] - centre;
    RotateScalePoint(p, a, sx, sy);
    p += centre;
    minX = i == 0 ? p.x : std::min(minX, p.x);
    minY = i == 0 ? p.y : std::min(minY, p.y);
    maxX = i == 0 ? p.x : std::max(maxX, p.x);
    maxY = i == 0 ? p.y : std::max(maxY, p.y);
  }
  int left, top, right, bottom;
  if (!OuterEdge(minX, true, left) || !OuterEdge(minY, true, top) || !OuterEdge(maxX, false, right) ||
      !OuterEdge(maxY, false, bottom)) {
    return false;
  }
  bounds.Set(left, top, right, bottom);
  return true;
}

bool HasColour(const GImage* image) {
  return image != nullptr && image->GetPixels() != nullptr && image->GetBytesPerPixel() == 3 &&
         HasColourPixels(image->type);
}

bool HasPlane(const GImage* image) { return image != nullptr && image->GetPlane() != nullptr; }

// Walks cols x rows of the transform into the destination, never past its
// size.
template <typename Inside, typename Outside>
void Fill(GImage* destination, const GImage* source, const GImageTransform& transform, int cols, int rows,
          Inside inside, Outside outside) {
  walk::BlockHold pixels(destination->GetPixelBlock()), plane(destination->GetPlaneBlock());
  // A destination larger than the bounds keeps its old contents beyond them, since nothing there
  // is visited.
  cols = std::min(cols, static_cast<int>(destination->width));
  rows = std::min(rows, static_cast<int>(destination->height));
  // A sample needs a right and a lower neighbour, so the last source column and row never start
  // one: a source 4 wide is sampled from columns 0 to 2, and positions further on go to `outside`.
  walk::Run(walk::Start(transform, transform.bounds.left, transform.bounds.top), cols, rows, source->width,
            source->height, inside, outside);
}

void PutColour(uint8_t* pixel, int blue, int green, int red) {
  pixel[0] = static_cast<uint8_t>(blue);
  pixel[1] = static_cast<uint8_t>(green);
  pixel[2] = static_cast<uint8_t>(red);
}

}  // namespace

void RotateScalePoint(GVector2f& p, int degrees, float sx, float sy) {
  // At 0 degrees the point comes back without even the scale applied; RotateScaleTransform takes
  // that case through UnrotatedBounds instead.
  if (degrees == 0) return;
  const float s = SinDeg(degrees);
  const float c = CosDeg(degrees);
  const float x = p.x, y = p.y;
  // The scale applies before the turn. With sx 2, the point (1, 0) at 90 degrees goes to (0, -2),
  // which is upward where y grows downward.
  p.x = x * c * sx + y * s * sy;
  p.y = -x * s * sx + y * c * sy;
}

int RotateScaleTransform(GImageTransform& t, int w, int h, float angle, float scale, float scaleX,
                         float scaleY, const GVector2f* pivot) {
  t.angle = NormaliseAngle(angle);
  t.scale = scale;
  t.scaleX = scaleX;
  t.scaleY = scaleY;
  // Only whole degrees count from here on, though t.angle keeps the fraction: 45.9 turns by 45,
  // and 0.5 takes the unrotated path. An angle of 360 stays 360 and takes the rotated one.
  const int a = static_cast<int>(t.angle);
  t.reverseAngle = 360 - a;
  // Written as a negated test so that NaN fails as well. By now the angle and scale fields are
  // already overwritten, even when the result is 0.
  if (!(scale > kSmallestScale && scaleX > kSmallestScale && scaleY > kSmallestScale)) return 0;
  const float sx = scaleX * scale, sy = scaleY * scale;
  if (!std::isfinite(sx) || !std::isfinite(sy)) return 0;
  const GVector2f centre = pivot != nullptr ? *pivot : GVector2f(w / 2.0f, h / 2.0f);
  GRect bounds;
  const bool fits =
      a == 0 ? UnrotatedBounds(centre, w, h, sx, sy, bounds) : RotatedBounds(centre, w, h, a, sx, sy, bounds);
  if (!fits) return 0;
  t.inverseScaleX = 1.0f / sx;
  t.inverseScaleY = 1.0f / sy;
  // The steps run backwards, from destination to source, hence the inverse scale: at 0 degrees and
  // scale 2, a 16.16 cosine of 65536 gives 32768, half a source pixel per destination pixel.
  t.cosStepX = static_cast<int32_t>(static_cast<float>(Cos16(a)) * t.inverseScaleX);
  t.cosStepY = static_cast<int32_t>(static_cast<float>(Cos16(a)) * t.inverseScaleY);
  t.sinStepX = static_cast<int32_t>(static_cast<float>(Sin16(a)) * t.inverseScaleX);
  t.sinStepY = static_cast<int32_t>(static_cast<float>(Sin16(a)) * t.inverseScaleY);
  t.centre = centre;
  t.bounds = bounds;
  return 1;
}

int ScaleTransform(GImageTransform& t, int w, int h, float scale, float scaleX, float scaleY,
                   const GVector2f* pivot) {
  return RotateScaleTransform(t, w, h, 0.0f, scale, scaleX, scaleY, pivot);
}

int FitTransform(GImageTransform& t, int w, int h, int targetWidth, int targetHeight) {
  if (w <= 0 || h <= 0 || targetWidth <= 0 || targetHeight <= 0) return 0;
  // The axes scale independently, so proportions may change: 100 x 50 into 50 x 50 uses 0.5 and 1.
  // Shrinking 1000 to 10 gives 0.01, which the smallest-scale test refuses.
  return ScaleTransform(t, w, h, 1.0f, static_cast<float>(targetWidth) / static_cast<float>(w),
                        static_cast<float>(targetHeight) / static_cast<float>(h), nullptr);
}

int ResamplePlane(GImage* destination, const GImage* source, const GImageTransform& t) {
  if (!HasPlane(destination) || !HasPlane(source)) return 0;
  uint8_t* out = destination->GetPlane();
  const uint8_t* in = source->GetPlane();
  const int outWidth = destination->width, inWidth = source->width;
  // Where the walk leaves the source the plane gets 255, the value that AdditiveBlit skips as
  // fully transparent.
  Fill(
      destination, source, t, t.GetWidth(), t.GetHeight(),
      [&](int col, int row, const walk::Sample& s) {
        out[row * outWidth + col] = static_cast<uint8_t>(walk::SamplePlane(in, inWidth, s));
      },
      [&](int col, int row) { out[row * outWidth + col] = 255; });
  return 1;
}

int ResampleColour(GImage* destination, const GImage* source, const GImageTransform& t) {
  if (!HasColour(destination) || !HasColour(source)) return 0;
  uint8_t* out = destination->GetPixels();
  const uint8_t* in = source->GetPixels();
  const int outPitch = destination->GetPitch(), inPitch = source->GetPitch();
  Fill(
      destination, source, t, t.GetWidth(), t.GetHeight(),
      [&](int col, int row, const walk::Sample& s) {
        PutColour(out + row * outPitch + col * 3, walk::SampleColour(in, inPitch, s, 0),
                  walk::SampleColour(in, inPitch, s, 1), walk::SampleColour(in, inPitch, s, 2));
      },
      [&](int col, int row) { PutColour(out + row * outPitch + col * 3, 0, 0, 0); });
  return 1;
}

int ResampleColourPlane(GImage* destination, const GImage* source, const GImageTransform& t) {
  if (!HasColour(destination) || !HasColour(source) || !HasPlane(destination) || !HasPlane(source)) return 0;
  walk::BlockHold pixels(destination->GetPixelBlock()), plane(destination->GetPlaneBlock());
  const ResampleJob job{destination->GetPixels(), destination->GetPlane(), destination->GetPitch(),
                        destination->width,       source->GetPixels(),     source->GetPlane(),
                        source->GetPitch(),       source->width,           source->height};
  ResampleBestKernels().colourPlane(job, walk::Start(t, t.bounds.left, t.bounds.top),
                                    std::min(t.GetWidth() - 1, static_cast<int>(destination->width)),
                                    std::min(t.GetHeight() - 1, static_cast<int>(destination->height)));
  return 1;
}

int ResampleIndexedPlane(GImage* destination, const GImage* source, const uint32_t* table,
                         const GImageTransform& t) {
  if (table == nullptr || !HasColour(destination) || !HasPlane(destination) || source == nullptr ||
      source->GetPixels() == nullptr || !HasPlane(source)) {
    return 0;
  }
  uint8_t* out = destination->GetPixels();
  uint8_t* outPlane = destination->GetPlane();
  const uint8_t* in = source->GetPixels();
  const uint8_t* inPlane = source->GetPlane();
  const int outPitch = destination->GetPitch();
  const int outWidth = destination->width, inWidth = source->width;
  Fill(
      destination, source, t, t.GetWidth(), t.GetHeight(),
      [&](int col, int row, const walk::Sample& s) {
        // Pixels here are one-byte indices in rows `width` bytes apart. Each is looked up before
        // blending, because a value between two indices need not name a colour between theirs.
        const uint8_t* v = in + s.iv * inWidth + s.iu;
        const uint32_t c00 = table[v[0]], c10 = table[v[1]], c01 = table[v[inWidth]],
                       c11 = table[v[inWidth + 1]];
        int channel[3];
        for (int k = 0; k < 3; ++k) {
          // The lowest byte of a table entry is blue, then green, then red. Halfway (fraction 128)
          // between 100 and 200 the blend gives 100 + (100 * 128 >> 8) = 150.
          const int shift = 8 * k;
          channel[k] = walk::Bilinear((c00 >> shift) & 255, (c10 >> shift) & 255, (c01 >> shift) & 255,
                                      (c11 >> shift) & 255, s.fx, s.fy);
        }
        PutColour(out + row * outPitch + col * 3, channel[0], channel[1], channel[2]);
        outPlane[row * outWidth + col] = static_cast<uint8_t>(walk::SamplePlane(inPlane, inWidth, s));
      },
      [&](int col, int row) {
        PutColour(out + row * outPitch + col * 3, 0, 0, 0);
        outPlane[row * outWidth + col] = 255;
      });
  return 1;
}

int ResampleImage(GImage* destination, const GImage* source, const GImageTransform& t) {
  if (source == nullptr) return 0;
  const bool pixels = source->GetPixels() != nullptr, plane = source->GetPlane() != nullptr;
  if (pixels && plane) return ResampleColourPlane(destination, source, t);
  if (pixels) return ResampleColour(destination, source, t);
  if (plane) return ResamplePlane(destination, source, t);
  return 0;
}

int TransformIntoStore(GBitmapStore* store, int source, int16_t* newIndex, GMemBlock* sharedPlane,
                       const GImageTransform& t) {
  *newIndex = -1;
  const GImage* image = store->GetImage(source);
  const int w = t.GetWidth(), h = t.GetHeight();
  if (image == nullptr || w <= 0 || h <= 0) return 0;
  const bool pixels = image->GetPixels() != nullptr, plane = image->GetPlane() != nullptr;
  if (!pixels && !plane) return 0;
  const uint8_t type = pixels ? image->type : static_cast<uint8_t>(dmDarken);
  GImageSlots* slots = store->GetSlots();
  // Slot -1 asks for an empty slot, so no existing image is replaced and `image` stays valid
  // through the call.
  const int slot = slots->Put(static_cast<int16_t>(w), static_cast<int16_t>(h), 0, type, nullptr,
                              pixels ? sharedPlane : nullptr, -1);
  if (slot < 0) return 0;
  GImage* copy = slots->GetImage(slot);
  // With a shared plane just the colour is resampled: the copy uses the caller's plane as it
  // stands, and writing to it would change it for its other users.
  const int done = !pixels                           ? ResamplePlane(copy, image, t)
                   : plane && sharedPlane == nullptr ? ResampleColourPlane(copy, image, t)
                                                     : ResampleColour(copy, image, t);
  // A resampler refuses images it cannot handle, such as colour that is not 3 bytes per pixel; the
  // slot is then emptied again.
  if (done == 0) {
    store->FreeSlot(slot);
    return 0;
  }
  *newIndex = static_cast<int16_t>(store->GetFixedCount() + slot);
  return 1;
}

void AdditiveBlit(GImage* target, const GImage* source, int16_t x, int16_t y, uint8_t alpha,
                  const GRect* clip) {
  if (target == nullptr || !HasColour(target) || !HasColour(source)) return;
  blit::Area area;
  if (!blit::ClipArea(*target, x, y, source->width, source->height, clip, area)) return;
  const uint8_t* in = source->GetPixels();
  const uint8_t* plane = source->GetPlane();
  const int inPitch = source->GetPitch(), outPitch = target->GetPitch();
  for (int row = 0; row < area.height; ++row) {
    const int sr = area.row + row;
    uint8_t* d = target->GetPixels() + (area.top + row) * outPitch + area.left * 3;
    for (int col = 0; col < area.width; ++col, d += 3) {
      const int sc = area.col + col;
      // An image without a plane counts as fully opaque.
      const int p = plane != nullptr ? plane[sr * source->width + sc] : 0;
      if (p == 255) continue;
      // k combines opacity and alpha, at most 255 * 255 = 65025. The shift by 16 divides by
      // slightly more than that, so a source value of 255 adds at most 253. With alpha 128 and
      // plane 0, a source of 200 adds 200 * 32640 >> 16 = 99, and a target of 200 is then capped
      // at 255.
      const int k = (255 - p) * alpha;
      const uint8_t* s = in + sr * inPitch + sc * 3;
      for (int ch = 0; ch < 3; ++ch) d[ch] = static_cast<uint8_t>(std::min(255, d[ch] + ((s[ch] * k) >> 16)));
    }
  }
}
