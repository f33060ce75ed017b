#pragma once
// A fixed stock of sprites, grouped by kind, that bubbles borrow for their
// animations. Taking and returning never allocates. The sprites of kind k
// occupy table positions kindFirst[k] .. kindFirst[k] + kindCount[k] - 1 and
// the lent ones are the first kindUsed[k] of them; a sprite not lent is
// invisible and parked far off screen.

#include <cstdint>

class GSprite;
class GSpriteLayer;

// The kinds the game uses.
enum GSpriteKind : int16_t { skShadow = 0, skBubble = 1 };

class GSpritePool {
 public:
  GSpritePool() = default;
  ~GSpritePool();
  GSpritePool(const GSpritePool&) = delete;
  GSpritePool& operator=(const GSpritePool&) = delete;

  // Makes the sprites once: nothing when the pool already has kinds or
  // `kinds` is not positive. A negative count gives an empty kind.
  void Create(int16_t kinds, const int16_t* counts);
  // The next free sprite of the kind, or null (unknown kind, all lent).
  GSprite* Take(int16_t kind);
  // Hides and parks the sprite; a sprite of the table becomes free again.
  void Release(GSprite* sprite);
  // Adds every sprite to the layer in table order (shadows before bubbles),
  // or removes them again; nothing without a layer.
  void AddToLayer(GSpriteLayer* layer);
  void RemoveFromLayer(GSpriteLayer* layer);
  // Deletes every sprite and the per-kind tables.
  void Free();

  int16_t GetUsed(int16_t kind) const;
  GSprite* GetSprite(int index) const { return index >= 0 && index < total ? sprites[index] : nullptr; }

  int16_t total = 0;
  int16_t kinds = 0;
  int16_t* kindCount = nullptr;
  int16_t* kindUsed = nullptr;
  int16_t* kindFirst = nullptr;
  GSprite** sprites = nullptr;  // owned; into `block`, in lending order

 private:
  GSprite* block = nullptr;  // every sprite, in creation order
};
