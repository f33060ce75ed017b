#pragma once
// The base of every look. A look owns the sprites that draw its control on
// the dialog's layer and turns the look states its control asks for into
// sprite changes:
//   0 hidden, 1 appear, 2 disappear, 3 pressed, 4 released, 5 hover (focus
//   gained), 6 leave (focus lost), 7 leave while pressed, 8 disabled (alpha
//   128), 9 enabled (alpha 255).
// A frozen look ignores state changes; states above 9 are only stored.
// Every look applies these two rules through TakeState, so a look's SetState
// reads: `if (!TakeState(n)) return;` followed by what state n shows.

#include <cstdint>

#include "base/math/GPoint16.h"
#include "base/text/GString.h"
#include "base/text/GWideString.h"
#include "platform/core/GRect.h"

class GBitmapStore;
class GDataset;
class GSprite;
class GSpriteLayer;

class GCAnimator {
 public:
  GCAnimator() = default;
  GCAnimator(const GCAnimator&) = delete;
  GCAnimator& operator=(const GCAnimator&) = delete;
  virtual ~GCAnimator() = default;

  virtual GWideString GetClassName() const { return "GCAnimator"; }
  virtual void SetBounds(const GRect& r) { bounds = r; }
  virtual GRect GetBounds() const { return bounds; }
  virtual void SetRegion(const GRect& r) { region = r; }
  virtual GRect GetRegion() const { return region; }
  virtual void AttachToLayer(GSpriteLayer* layer) = 0;
  virtual void DetachFromLayer(GSpriteLayer* layer) = 0;
  virtual void SetState(int state) = 0;
  virtual int GetState() { return lookState; }
  // One frame of the look's animation.
  virtual void Update() = 0;
  virtual int IsFrozen() { return frozen; }
  // Moves bounds and region so that both have their top-left at (x, y).
  virtual void SetPos(int x, int y);
  // Looks with sprites switch them to alpha drawing (AlphaDrawMode).
  virtual void SetAlpha(int /*alpha*/) {}
  // Centres the bounds on (x, y), halves truncated; the region moves along.
  virtual void SetCenter(int x, int y);
  // The last appear or disappear has played to its end.
  virtual int IsFinished() = 0;
  // Edges included.
  virtual int HitTestBounds(int x, int y) { return bounds.Contains(x, y) ? 1 : 0; }
  virtual int HitTestRegion(int x, int y) { return region.Contains(x, y) ? 1 : 0; }
  virtual GPoint16 GetPos() const { return GPoint16{x, y}; }
  virtual void SetName(const GWideString& text) { name = text; }
  virtual void SetName(const char* text) { name = text; }
  virtual GWideString GetName() const { return name; }
  virtual int OnMouseMove(int /*px*/, int /*py*/) { return 0; }
  // 0: the base saves nothing.
  virtual int Save(GDataset* /*node*/) { return 0; }

  static constexpr int kLastStandardState = 9;

  void SetFrozen(int flag) { frozen = flag; }
  void SetCreationNode(GDataset* node) { creationNode = node; }
  GDataset* GetCreationNode() const { return creationNode; }

  // The draw mode that blends a sprite of `mode` by its alpha: 0->7, 1->8,
  // 2->3, 12->10, 16->17, 18->19, 20->21; any other mode is returned as it is.
  static uint8_t AlphaDrawMode(uint8_t mode);
  // Before a sprite is drawn with an alpha below 255: its draw mode becomes
  // the alpha form. Mode 6 (the image's own type) is resolved through the
  // image's type and stays 6 when that has no alpha form or the store has
  // no such image.
  static void BlitTypeRemap(GSprite& sprite, const GBitmapStore* store);

 protected:
  // The state rule of every look: while frozen nothing happens (false);
  // otherwise the state is stored, and the answer is whether the look gives
  // it a meaning (0..lastMeaningful) or only keeps it.
  bool TakeState(int state, int lastMeaningful = kLastStandardState);
  // Stores the state even while frozen; for looks whose state is a record
  // of what their control asked, not a change they ignore.
  void StoreState(int state) { lookState = static_cast<int16_t>(state); }

  GRect bounds;
  GRect region;
  int16_t x = 0;
  int16_t y = 0;
  int16_t lookState = 0;
  int frozen = 0;
  GWideString name;
  GDataset* creationNode = nullptr;
  GString spareText;
};
