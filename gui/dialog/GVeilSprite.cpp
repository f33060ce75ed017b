/*
 * Spreads a one-row picture over a rectangle by blending that row once for each screen row, within
 * the clip and the target.
 */
#include "gui/dialog/GVeilSprite.h"

#include <algorithm>

#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"

// Looked up anew on each call: without a usable picture Update leaves an empty rectangle and Draw
// does nothing.
const GImage* GVeilSprite::Picture() const {
  const GImage* image = store != nullptr ? store->GetImage(frame.ToInt()) : nullptr;
  if (image == nullptr || image->width <= 0 || image->height <= 0 || !HasColourPixels(image->type) ||
      image->GetPixels() == nullptr || image->GetPlane() == nullptr)
    return nullptr;
  return image;
}

void GVeilSprite::Update() {
  const GImage* image = Picture();
  const int width = image != nullptr ? image->width : 0;
  const int height = image != nullptr ? rows : 0;
  screenRect.SetPosSize(x.ToInt(), y.ToInt(), width, height);
}

void GVeilSprite::Draw(GImage* target, const GRect* clip) {
  const GImage* image = Picture();
  if (image == nullptr || target == nullptr) return;
  GRect area = screenRect;
  if (clip != nullptr && !GRect::Intersect(area, *clip, screenRect)) return;
  // Bottom is inclusive: an area from -5 to 700 on a target 600 high draws rows 0 to 599.
  const int last = std::min<int>(area.bottom, target->height - 1);
  for (int row = std::max<int>(area.top, 0); row <= last; ++row) {
    const GRect line(area.left, row, area.right, row);
    // The picture is placed at the sprite's left edge, not the clipped one, so its columns stay
    // put under any clip.
    BlitPlaneAlpha(target, image, static_cast<int16_t>(screenRect.left), static_cast<int16_t>(row), alpha, &line);
  }
}
