#pragma once
// An invisible control whose look keeps a pool of bare sprites, its clips,
// on the dialog's layer for code that draws with them directly. It takes no
// input and never changes its look. Only the parameter tree can describe
// one, so dialog files cannot make it.

#include "base/containers/GArray.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"

class GBitmapStore;
class GSprite;

class GClipStorage : public GBaseControl {
 public:
  GWideString GetClassName() const override { return "GClipStorage"; }
  // Runs the look's step.
  void Update() override;
  void Hide() override {}
  void Reset() override {}
  void SetFocused(int /*focused*/) override {}
  void Focus() override {}
  void Activate() override {}
  void Disable() override {}
  void OnAppear() override {}
  void OnDisappear() override {}
  int IsHidden() override { return 1; }
  int IsIdle() override { return 0; }
  int IsFocused() override { return 0; }
  int IsPressed() override { return 0; }
  int IsDisabled() override { return 1; }
  int IsAppearing() override { return 0; }
  int IsDisappearing() override { return 0; }
  int CanFocus() override { return 0; }
  int HitTest(int /*x*/, int /*y*/) override { return 0; }
  int GetControlState() override { return 0; }
  void SetVisible(int /*flag*/) override {}
  void SetEnabled(int /*flag*/) override {}
  void SetLookState(int /*state*/) override {}
};

class GClipStorageAnimator : public GCAnimator {
 public:
  explicit GClipStorageAnimator(GBitmapStore* source) : imageSource(source) {}
  ~GClipStorageAnimator() override { DeleteClips(); }

  GWideString GetClassName() const override { return "GClipStorageAnimator"; }
  // The clips in list order, so later clips draw on top.
  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int /*state*/) override {}
  int GetState() override { return 0; }
  void Update() override {}
  void SetAlpha(int /*alpha*/) override {}
  int IsFinished() override { return 0; }
  int HitTestBounds(int /*x*/, int /*y*/) override { return 0; }

  // Replaces the clips by `count` new ones: rotating sprites drawing from
  // the image source for kind 1, plain sprites otherwise. The number made.
  virtual int CreateClips(int count, int kind);
  virtual int GetClipCount() const { return clips.Count(); }
  // Null when i is out of range.
  virtual GSprite* GetClip(int i) const { return i >= 0 && i < clips.Count() ? *clips.At(i) : nullptr; }
  virtual void DeleteClips();

 private:
  GArray<GSprite*> clips;
  GBitmapStore* imageSource;
};
