#include "game/balls/GSpritePool.h"

#include <utility>

#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"

namespace {

// Hidden far off screen. Only the pool's own sprites are marked parked (the
// layers then pass over them until Take): another keeper's sprite handed in
// may be shown again by `visible` alone.
void Park(GSprite* sprite, bool ours) {
  sprite->visible = 0;
  if (ours) sprite->Park();
  sprite->SetPosition(GFixed::FromInt(-10000), GFixed::FromInt(-10000));
}

}  // namespace

GSpritePool::~GSpritePool() { Free(); }

void GSpritePool::Create(int16_t kindTotal, const int16_t* counts) {
  if (kinds > 0 || kindTotal <= 0) return;
  kinds = kindTotal;
  kindCount = new int16_t[kinds];
  kindUsed = new int16_t[kinds];
  kindFirst = new int16_t[kinds];
  int running = 0;
  for (int k = 0; k < kinds; ++k) {
    kindUsed[k] = 0;
    kindFirst[k] = static_cast<int16_t>(running);
    kindCount[k] = counts[k] < 1 ? 0 : counts[k];
    running += kindCount[k];
  }
  total = static_cast<int16_t>(running);
  // One block: the layer's walk passes over every parked sprite each frame,
  // and finds them side by side in memory.
  block = new GSprite[total];
  sprites = new GSprite*[total];
  for (int i = 0; i < total; ++i) {
    sprites[i] = &block[i];
    Park(sprites[i], true);
  }
}

GSprite* GSpritePool::Take(int16_t kind) {
  if (kind < 0 || kind >= kinds || kindUsed[kind] >= kindCount[kind]) return nullptr;
  GSprite* sprite = sprites[kindFirst[kind] + kindUsed[kind]++];
  sprite->Unpark();
  return sprite;
}

void GSpritePool::Release(GSprite* sprite) {
  if (sprites == nullptr || sprite == nullptr) return;
  int index = 0;
  while (index < total && sprites[index] != sprite) ++index;
  Park(sprite, index < total);
  if (index == total) return;
  int kind = 0;
  while (index >= kindFirst[kind] + kindCount[kind]) ++kind;
  if (index >= kindFirst[kind] + kindUsed[kind]) return;  // not lent
  --kindUsed[kind];
  const int lastLent = kindFirst[kind] + kindUsed[kind];
  if (index < lastLent) std::swap(sprites[index], sprites[lastLent]);
}

void GSpritePool::AddToLayer(GSpriteLayer* layer) {
  if (layer == nullptr) return;
  for (int i = 0; i < total; ++i) layer->AddSprite(sprites[i]);
}

void GSpritePool::RemoveFromLayer(GSpriteLayer* layer) {
  if (layer == nullptr) return;
  for (int i = 0; i < total; ++i) layer->RemoveSprite(sprites[i]);
}

int16_t GSpritePool::GetUsed(int16_t kind) const { return kind >= 0 && kind < kinds ? kindUsed[kind] : 0; }

void GSpritePool::Free() {
  delete[] block;
  delete[] sprites;
  block = nullptr;
  delete[] kindCount;
  delete[] kindUsed;
  delete[] kindFirst;
  sprites = nullptr;
  kindCount = kindUsed = kindFirst = nullptr;
  total = kinds = 0;
}
