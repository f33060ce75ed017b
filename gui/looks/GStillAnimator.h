#pragma once
// The base of the looks that show still pictures (buttons, check boxes,
// static labels, backgrounds): a look whose state is whatever it was last
// told, that has always finished its animation and does nothing of its own
// on a layer. Derived looks add their sprites.

#include "gui/core/GCAnimator.h"

class GStillAnimator : public GCAnimator {
 public:
  GStillAnimator() { lookState = -1; }

  void AttachToLayer(GSpriteLayer*) override {}
  void DetachFromLayer(GSpriteLayer*) override {}
  // Stored unless frozen.
  void SetState(int state) override { TakeState(state); }
  int GetState() override { return lookState; }
  void Update() override {}
  int IsFinished() override { return 1; }
  void SetPos(int, int) override {}
  void SetAlpha(int) override {}
  void SetCenter(int, int) override {}
  int Save(GDataset*) override { return 0; }
};
