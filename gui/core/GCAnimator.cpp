/*
 * Keeps a look's position in step with its two rectangles, filters the states it is asked to take,
 * and picks alpha draw modes. TakeState is the gate in front of a look's own state handling, and
 * BlitTypeRemap builds on AlphaDrawMode to switch one sprite.
 */
#include "gui/core/GCAnimator.h"

#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"

namespace {

struct AlphaPair {
  uint8_t plain;
  uint8_t alpha;
};

// No alpha value appears as a plain one, so remapping a mode twice gives the same result: 0
// becomes 7, and 7 stays 7.
constexpr AlphaPair kAlphaPairs[] = {
    {dmOpaque, dmAlpha},
    {dmColourKey, dmColourKeyAlpha},
    {dmPlane, dmPlaneAlpha},
    {dmTablePlane, dmTablePlaneAlpha},
    {dmIndexed, dmIndexedAlpha},
    {dmIndexedColourKey, dmIndexedColourKeyAlpha},
    {dmIndexedPlane, dmIndexedPlaneAlpha},
};

}  // namespace

void GCAnimator::SetPos(int px, int py) {
  x = static_cast<int16_t>(px);
  y = static_cast<int16_t>(py);
  bounds.MoveTo(px, py);
  region.MoveTo(px, py);
}

void GCAnimator::SetCenter(int cx, int cy) {
  // A width of 101 centred on 200 gives 200 - 50 = 150 as the left edge.
  const int left = cx - bounds.Width() / 2;
  const int top = cy - bounds.Height() / 2;
  x = static_cast<int16_t>(left);
  y = static_cast<int16_t>(top);
  bounds.MoveTo(left, top);
  region.MoveTo(left, top);
}

bool GCAnimator::TakeState(int state, int lastMeaningful) {
  if (frozen != 0) return false;
  StoreState(state);
  return state >= 0 && state <= lastMeaningful;
}

uint8_t GCAnimator::AlphaDrawMode(uint8_t mode) {
  for (const AlphaPair& pair : kAlphaPairs) {
    if (pair.plain == mode) return pair.alpha;
  }
  return mode;
}

void GCAnimator::BlitTypeRemap(GSprite& sprite, const GBitmapStore* store) {
  if (sprite.drawMode != dmImageType) {
    sprite.drawMode = AlphaDrawMode(sprite.drawMode);
    return;
  }
  const GImage* image = store != nullptr ? store->GetImage(sprite.frame.ToInt()) : nullptr;
  if (image == nullptr) return;
  const uint8_t mode = AlphaDrawMode(image->type);
  if (mode != image->type) sprite.drawMode = mode;
}
