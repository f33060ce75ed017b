#pragma once
// A sprite layer draws an ordered list of sprites into the window's back
// buffer and, in each pass, redraws only what changed: every sprite is
// compared with the copy of it that was last drawn, the areas that must be
// redrawn are collected as non-overlapping dirty rectangles, changed sprites
// are drawn whole and unchanged ones only where they meet a dirty area. The
// caller presents the bounding rectangle that a pass returns; the layer
// never presents by itself.
//
// The result is exact: the pixels of a dirty area are drawn as a full
// redraw would draw them, provided the area is first made opaque (the fill,
// or an opaque sprite below the others). A frame in which nothing changed
// neither locks nor touches the target.
//
// The sprites at the bottom that stood still for a while (a backdrop, the
// panels over it) are drawn once into a picture of the target's size, the
// still base, and a dirty area then starts as a copy of it. One picture
// serves all layers: only the screen on top renders.
//
// A screen of the GUI is a sprite layer that also receives the input the
// dialog stack passes to the top screen; the input hooks here do nothing.

#include <cstdint>
#include <vector>

#include "platform/core/GRect.h"

class GAppWindow;
class GBitmapStore;
class GDibSurface;
class GDirtyRectList;
class GImage;
class GSprite;
class GSpriteList;

class GSpriteLayer {
 public:
  GSpriteLayer() = default;
  GSpriteLayer(const GSpriteLayer&) = delete;
  GSpriteLayer& operator=(const GSpriteLayer&) = delete;
  virtual ~GSpriteLayer();

  // Called at the end of Attach, whose result it becomes.
  virtual int OnAttach() { return 1; }
  // The layer has become the top screen.
  virtual int Activate() { return 1; }
  // Lets every sprite of the list update itself, visible or not.
  virtual int Update();
  virtual int OnKeyDown(int /*key*/) { return 1; }
  virtual int OnKeyUp(int /*key*/) { return 1; }
  virtual int OnChar(int /*character*/) { return 1; }
  virtual int OnLButtonDown(int /*x*/, int /*y*/) { return 1; }
  virtual int OnLButtonDblClk(int /*x*/, int /*y*/) { return 1; }
  virtual int OnRButtonDblClk(int /*x*/, int /*y*/) { return 1; }
  virtual int OnLButtonUp(int /*x*/, int /*y*/) { return 1; }
  virtual int OnMouseMove(int /*x*/, int /*y*/) { return 1; }
  virtual int OnMouseHover(int /*x*/, int /*y*/) { return 1; }
  virtual int OnRButtonDown(int /*x*/, int /*y*/) { return 1; }
  virtual int OnRButtonUp(int /*x*/, int /*y*/) { return 1; }
  virtual void SetTag(uint8_t value) { tag = value; }

  // Draws into the window's back buffer from now on. The window, store and
  // lists are shared, not owned. Returns OnAttach.
  int Attach(GAppWindow* window, GBitmapStore* store, GSpriteList* sprites, GDirtyRectList* dirty);
  // As Attach, for drawing without a window: into a surface of the
  // caller's (the scene renderer, tests).
  int AttachSurface(GDibSurface* surface, GBitmapStore* store, GSpriteList* sprites, GDirtyRectList* dirty);

  // A sprite added later is drawn above those added before. 0 when the list
  // is full (or the sprite is null): the sprite is then never drawn.
  int AddSprite(GSprite* sprite);
  // Takes the sprite out of the drawing order, keeping the order of the
  // others. What it last drew stays on the target until a later pass
  // redraws that area.
  void RemoveSprite(GSprite* sprite);
  // RemoveSprite for each of `gone`, in one pass over the list: a particle
  // system leaves with thousands of sprites, and one at a time moved the
  // rest of the list down for each.
  void RemoveSprites(std::vector<GSprite*> gone);

  // One render pass over the sprites from index `first` on (those before it
  // are neither tested nor drawn). When `seed` is nonzero, `rect` is
  // redrawn as well. True when something was drawn: `rect` then holds the
  // bounding rectangle of every redrawn area, for the caller to present.
  // False when nothing changed: the target was not locked and `rect` is
  // left as it was. A detached layer draws nothing.
  bool Render(GRect& rect, int seed, int first);

  // How many sprites the still base holds now (0: none), for tests and
  // statistics.
  int StillBaseSize() const { return static_cast<int>(baseSprites.size()); }

  // The background: when `fill` is exactly 1, every dirty area is filled
  // with `fillColour` (0x00RRGGBB) before the sprites are drawn.
  uint32_t fillColour = 0;
  uint8_t fill = 0;

 protected:
  uint8_t tag = 0;
  GDibSurface* target = nullptr;
  GAppWindow* window = nullptr;
  GBitmapStore* store = nullptr;
  GSpriteList* sprites = nullptr;
  GDirtyRectList* dirty = nullptr;

 private:
  GImage* ImageOf(const GSprite& sprite) const;
  void MarkDirty(const GRect& rect);
  void UpdateSpriteRect(GSprite& sprite);
  void DrawSprite(GSprite& sprite);
  void Blit(GImage* into, const GSprite& sprite, const GImage& image, const GRect* clip);

  // The still base (GSpriteLayerBase.cpp): how many of `live`'s first
  // sprites the picture holds for this pass, 0 when there is none.
  int FollowStillBase(bool drawing);
  int StillRun() const;
  bool BaseStillHolds() const;
  bool BuildStillBase(int count);
  void CopyStillBase();

  // Per list index, the parked sprite a walk found hidden and drawn hidden
  // there (null: none). The walks pass over it while it stays in that place
  // and no sprite was unparked since `dormantUnparks`.
  std::vector<GSprite*> dormant;
  uint32_t dormantUnparks = 0;
  // The sprites a pass found shown now or when last drawn, in order: the
  // only ones it draws.
  std::vector<GSprite*> live;
  // The bounding rectangle of the pass's dirty areas.
  GRect dirtyBounds;
  // The leading still sprites and the pass since which each stood still;
  // the passes so far and the one that last drew the picture; the sprites
  // and images the still base holds.
  std::vector<const GSprite*> stillRun;
  std::vector<uint32_t> stillSince;
  uint32_t passes = 0;
  uint32_t builtAt = 0;
  std::vector<const GSprite*> baseSprites;
  std::vector<const GImage*> baseImages;
};
