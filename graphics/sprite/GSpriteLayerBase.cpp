// The still base of a sprite layer: the sprites at the bottom of a pass that
// stood still for a while, drawn once into a picture of the target's size.
// A dirty area starts as a copy of it, and those sprites are not drawn again
// until one of them changes. Every blend reads only its own target pixel, so
// the copy holds the bytes that drawing them inside the area would give.
#include <algorithm>
#include <memory>

#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GDrawMode.h"

namespace {

// About a second of frames: drawing the picture costs a few frames' work,
// so sprites that change every few frames stay out of it.
constexpr int kStillPasses = 30;

// The picture and the layer whose base it holds. Only the screen on top
// renders, so one picture serves every layer; a screen that comes back on
// top draws its own again.
struct StillPicture {
  std::unique_ptr<GImage> picture;
  const GSpriteLayer* owner = nullptr;
  uint8_t fill = 0;
  uint32_t fillColour = 0;
};

StillPicture& Kept() {
  static auto* kept = new StillPicture;  // outlives every layer
  return *kept;
}

}  // namespace

GSpriteLayer::~GSpriteLayer() {
  if (Kept().owner == this) Kept().owner = nullptr;
}

// How many of the pass's first sprites stand still: shown, unchanged, drawn
// from an image; unless the layer fills, the first must be opaque over the
// whole target, as nothing under it is defined.
int GSpriteLayer::StillRun() const {
  size_t n = 0;
  while (n < live.size() && live[n]->visible && live[n]->change == scUnchanged &&
         live[n]->drawMode != dmSelfDrawn)
    ++n;
  if (n == 0 || fill == 1) return static_cast<int>(n);
  const GSprite& first = *live[0];
  const GImage* image = ImageOf(first);
  const uint8_t mode = first.drawMode == dmImageType && image != nullptr ? image->type : first.drawMode;
  const bool covers = image != nullptr && image->GetPixels() != nullptr && mode == dmOpaque && !first.subPixel &&
                      first.screenRect.left <= 0 && first.screenRect.top <= 0 &&
                      first.screenRect.right >= target->width - 1 && first.screenRect.bottom >= target->height - 1;
  return covers ? static_cast<int>(n) : 0;
}

// Whether the picture still shows this pass's first sprites as they are.
bool GSpriteLayer::BaseStillHolds() const {
  const StillPicture& kept = Kept();
  if (kept.owner != this || baseSprites.empty() || baseSprites.size() > live.size()) return false;
  if (kept.picture->width != target->width || kept.picture->height != target->height) return false;
  if (kept.fill != fill || (fill == 1 && kept.fillColour != fillColour)) return false;
  for (size_t i = 0; i < baseSprites.size(); ++i) {
    const GSprite& s = *live[i];
    if (&s != baseSprites[i] || !s.visible || s.change != scUnchanged || ImageOf(s) != baseImages[i]) return false;
  }
  return true;
}

// Each still sprite at the bottom remembers the pass since which it stood
// still; those that stood still long enough (a run from the bottom) are
// drawn into the picture, again at most once in kStillPasses passes as more
// of them come to rest.
int GSpriteLayer::FollowStillBase(bool drawing) {
  ++passes;
  const size_t run = static_cast<size_t>(StillRun());
  size_t same = 0;
  while (same < run && same < stillRun.size() && stillRun[same] == live[same]) ++same;
  stillRun.resize(same);
  stillSince.resize(same);
  for (size_t i = same; i < run; ++i) {
    stillRun.push_back(live[i]);
    stillSince.push_back(passes);
  }
  if (!BaseStillHolds()) {
    baseSprites.clear();
    baseImages.clear();
  }
  // Later sprites joined no earlier, so those that stood long enough lead.
  size_t ripe = 0;
  while (ripe < run && passes - stillSince[ripe] >= kStillPasses) ++ripe;
  // A single sprite gains nothing: copying it costs what drawing it does.
  // Layers that took turns would otherwise take the picture from each other
  // every pass.
  const bool worth = ripe >= 2 && ripe > baseSprites.size() && (builtAt == 0 || passes - builtAt >= kStillPasses);
  if (drawing && worth && BuildStillBase(static_cast<int>(ripe))) builtAt = passes;
  return static_cast<int>(baseSprites.size());
}

bool GSpriteLayer::BuildStillBase(int count) {
  baseSprites.clear();
  baseImages.clear();
  StillPicture& kept = Kept();
  kept.owner = nullptr;
  if (kept.picture == nullptr || kept.picture->width != target->width || kept.picture->height != target->height) {
    kept.picture.reset(GImage::Create(target->width, target->height, 0, dmOpaque, nullptr, nullptr));
    if (kept.picture == nullptr) return false;
  }
  kept.owner = this;
  kept.fill = fill;
  kept.fillColour = fillColour;
  if (fill == 1) {
    const GRect all(0, 0, target->width - 1, target->height - 1);
    FillRect24(kept.picture.get(), fillColour, &all);
  }
  for (int i = 0; i < count; ++i) {
    const GSprite& s = *live[i];
    const GImage* image = ImageOf(s);
    if (image != nullptr) Blit(kept.picture.get(), s, *image, nullptr);
    baseSprites.push_back(&s);
    baseImages.push_back(image);
  }
  return true;
}

void GSpriteLayer::CopyStillBase() {
  const GImage* picture = Kept().picture.get();
  for (int i = 0; i < dirty->Count(); ++i) BlitOpaque(target, picture, 0, 0, dirty->At(i));
}
