/*
 * Turns a transform into a 16.16 walk over its source, draws an image along such a walk, and
 * passes untransformed frames on to the blitter. Render clips the target area, advances the walk
 * by what was clipped away and blends the inside samples that Run hands it. BlitUntransformed does
 * without the walk and picks one of eight blitter routines by mirroring and sub-pixel use.
 * VisibleArea only works out a rectangle. None of the functions keeps state between calls.
 */
#include "graphics/anim/TransformWalk.h"

#include <algorithm>

#include "base/math/MathRoutines.h"
#include "graphics/anim/GImageTransform.h"
#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDrawMode.h"

namespace walk {

Steps Start(const GImageTransform& t, int bx, int by) {
  const float c = CosDeg(t.reverseAngle);
  const float s = SinDeg(t.reverseAngle);
  // The centre is taken off before the turn and added back after it, so the centre maps onto
  // itself at any angle and scale.
  const float x = static_cast<float>(bx) - t.centre.x;
  const float y = static_cast<float>(by) - t.centre.y;
  // Each source axis takes its own inverse scale, as the steps do.
  const float u = x * c * t.inverseScaleX + y * s * t.inverseScaleX + t.centre.x;
  const float v = -x * s * t.inverseScaleY + y * c * t.inverseScaleY + t.centre.y;
  // The conversion to 16.16 drops what is left below 1/65536, toward zero: 2.5 becomes 163840. The
  // order is that of Steps: position, column step, row step.
  return {static_cast<int64_t>(u * 65536.0f),
          static_cast<int64_t>(v * 65536.0f),
          t.cosStepX,
          t.sinStepY,
          -t.sinStepX,
          t.cosStepY};
}

void Render(GImage* target, const GImage* source, const Steps& steps, int x, int y, int cols, int rows,
            const GRect& clip, uint8_t alpha, bool additive) {
  if (target == nullptr || source == nullptr || target->GetPixels() == nullptr ||
      target->GetBytesPerPixel() != 3 || source->GetPixels() == nullptr || source->GetPlane() == nullptr ||
      !HasColourPixels(source->type)) {
    return;
  }
  // All four edges are inclusive, hence the - 1 here and the + 1 in the counts given to Run.
  const int left = std::max({x, static_cast<int>(clip.left), 0});
  const int top = std::max({y, static_cast<int>(clip.top), 0});
  const int right = std::min({x + cols - 1, static_cast<int>(clip.right), target->width - 1});
  const int bottom = std::min({y + rows - 1, static_cast<int>(clip.bottom), target->height - 1});
  if (right < left || bottom < top) return;
  uint8_t* out = target->GetPixels() + static_cast<int64_t>(top) * target->GetPitch() + left * 3;
  const int outPitch = target->GetPitch();
  const uint8_t* pixels = source->GetPixels();
  const uint8_t* plane = source->GetPlane();
  const int pitch = source->GetPitch(), width = source->width;
  // With x = -5 and left = 0 the walk starts five column steps further on, so clipping does not
  // shift the picture.
  Run(
      Advance(steps, left - x, top - y), right - left + 1, bottom - top + 1, source->width, source->height,
      [&](int col, int row, const Sample& s) {
        const int opacity = 255 - SamplePlane(plane, width, s);
        if (opacity == 0) return;
        // At most 255 * 255 = 65025, just under 65536, so the additive sum needs its limit but the
        // blend cannot leave 0-255. Opaque white over black gives (255 * 65025) >> 16 = 253.
        const int k = opacity * alpha;
        uint8_t* d = out + row * outPitch + col * 3;
        for (int ch = 0; ch < 3; ++ch) {
          const int c = SampleColour(pixels, pitch, s, ch);
          d[ch] = static_cast<uint8_t>(additive ? std::min(255, d[ch] + ((c * k) >> 16))
                                                : d[ch] + (((c - d[ch]) * k) >> 16));
        }
      },
      [](int, int) {});
}

bool VisibleArea(const GImage& target, const GRect* clip, const GRect& screenRect, GRect& visible) {
  GRect bound(0, 0, target.width - 1, target.height - 1);
  if (clip != nullptr) {
    bound.Set(std::max(static_cast<int>(clip->left), 0), std::max(static_cast<int>(clip->top), 0),
              std::min(static_cast<int>(clip->right), target.width - 1),
              std::min(static_cast<int>(clip->bottom), target.height - 1));
  }
  // A clip wholly off the target leaves its edges crossed; `visible` is then not written.
  if (bound.right < bound.left || bound.bottom < bound.top) return false;
  return GRect::Intersect(visible, bound, screenRect);
}

void BlitUntransformed(GImage* target, const GImage* image, int x, int y, uint8_t mirror, bool subPixel,
                       int fx, int fy, uint8_t alpha, const GRect& clip) {
  using Whole = void (*)(GImage*, const GImage*, int16_t, int16_t, uint8_t, const GRect*);
  using Fractional =
      void (*)(GImage*, const GImage*, int16_t, int16_t, int16_t, int16_t, uint8_t, const GRect*);
  // Both tables are indexed by `mirror`: bit 0 mirrors across x, bit 1 across y, so their order
  // must stay as it is.
  static constexpr Whole kWhole[4] = {BlitPlaneAlpha, BlitPlaneAlphaMirrorX, BlitPlaneAlphaMirrorY,
                                      BlitPlaneAlphaMirrorXY};
  static constexpr Fractional kFractional[4] = {BlitPlaneAlphaSubPixel, BlitPlaneAlphaSubPixelMirrorX,
                                                BlitPlaneAlphaSubPixelMirrorY,
                                                BlitPlaneAlphaSubPixelMirrorXY};
  // Colour-table values are no colours: their rows are a third as long.
  if (mirror > 3 || !HasColourPixels(image->type)) return;
  const auto px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
  if (subPixel) {
    kFractional[mirror](target, image, px, py, static_cast<int16_t>(fx), static_cast<int16_t>(fy), alpha,
                        &clip);
  } else {
    kWhole[mirror](target, image, px, py, alpha, &clip);
  }
}

}  // namespace walk
