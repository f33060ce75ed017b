#pragma once
// The look that wraps a control of the older control library: such a
// control owns one sprite, which this look places on the dialog's layer,
// moves and hit-tests. The older library is not part of the program, so
// "OLD CONTROL" in a dialog file makes no control; a control that is no old
// control gives the look no sprite.

#include "gui/core/GCAnimator.h"

class GSprite;

// What the wrapper needs of an old control: its sprite.
class GOldControl {
 public:
  virtual ~GOldControl() = default;
  virtual GSprite* GetOldSprite() = 0;
};

class GOldControlContainerAnimator : public GCAnimator {
 public:
  explicit GOldControlContainerAnimator(GSprite* wrapped) : sprite(wrapped) {}

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int /*state*/) override {}
  int GetState() override { return 0; }
  void Update() override {}
  int IsFrozen() override { return 0; }
  // Moves the wrapped sprite.
  void SetPos(int px, int py) override;
  void SetAlpha(int /*alpha*/) override {}
  void SetCenter(int /*cx*/, int /*cy*/) override {}
  int IsFinished() override { return 0; }
  // The wrapped sprite's screen rectangle; 0 without a sprite.
  int HitTestBounds(int px, int py) override;
  GPoint16 GetPos() const override;

  GSprite* GetWrappedSprite() const { return sprite; }

 private:
  GSprite* sprite;
};
