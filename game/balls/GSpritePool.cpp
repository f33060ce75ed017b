#include "game/balls/GSpritePool.h"

#include <utility>

#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"

namespace {

void Park(GSprite* sprite) {
  sprite->visible = 0;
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
  sprites = new GSprite*[total];
  for (int i = 0; i < total; ++i) {
    sprites[i] = new GSprite;
    Park(sprites[i]);
  }
}

GSprite* GSpritePool::Take(int16_t kind) {
  if (kind < 0 || kind >= kinds || kindUsed[kind] >= kindCount[kind]) return nullptr;
  return sprites[kindFirst[kind] + kindUsed[kind]++];
}

void GSpritePool::Release(GSprite* sprite) {
  if (sprites == nullptr || sprite == nullptr) return;
  Park(sprite);
  int index = 0;
  while (index < total && sprites[index] != sprite) ++index;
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
  for (int i = 0; i < total; ++i) delete sprites[i];
  delete[] sprites;
  delete[] kindCount;
  delete[] kindUsed;
  delete[] kindFirst;
  sprites = nullptr;
  kindCount = kindUsed = kindFirst = nullptr;
  total = kinds = 0;
}
