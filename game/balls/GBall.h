#pragma once
// One bubble of a field: a colour, a position (its centre in back-buffer
// pixels), a small state machine, and two key-frame animators, one for the
// bubble and one for its shadow, each driving a sprite borrowed from the
// field's sprite pool. A bubble whose animator has no sprite is not drawn.

#include <cstdint>

#include "base/math/GFixed.h"
#include "graphics/anim/GKeyFrameAnimator.h"

class GGameConfig;
class GNamedKeyFrameAnimator;
class GSpritePool;
class GXmlDataset;

enum GBallState : uint8_t {
  bsNone = 0,
  bsAppearing = 1,
  bsDefault = 2,
  bsWaitHighlight = 3,
  bsHighlighted = 4,
  bsPopping = 5,
  bsDropping = 6,
  bsHidden = 7,
  bsFinished = 8,
};

class GBall final : public GKeyFrameListener {
 public:
  GBall() = default;
  ~GBall();
  GBall(const GBall&) = delete;
  GBall& operator=(const GBall&) = delete;

  // Releases the animators it had and takes these (either may be null); the
  // bubble listens to the bubble animator's key frames.
  void Init(GSpritePool* spritePool, GNamedKeyFrameAnimator* bubbleAnimator,
            GNamedKeyFrameAnimator* shadowOfBubble);

  void SetPosition(GFixed newX, GFixed newY) {
    x = newX;
    y = newY;
  }
  GFixed GetX() const { return x; }
  GFixed GetY() const { return y; }
  // Where the bubble is drawn: its sprite's position, or the stored one while
  // it has no sprite.
  GFixed GetDrawX() const;
  GFixed GetDrawY() const;
  void SetColour(int16_t value) { colour = value; }
  int16_t GetColour() const { return colour; }
  void SetDelay(int16_t value) { delay = value; }
  int16_t GetDelay() const { return delay; }
  uint8_t GetState() const { return state; }
  // Both animators' speed, in percent of the normal speed.
  void SetAnimSpeed(int percent);

  void SetState(uint8_t newState);
  void Update();

  // The clip ends: "stDropDownEnd" finishes the bubble, "stAppearEnd" makes
  // it default. Only the bubble animator's key frames count.
  void OnKeyFrame(GKeyFrameAnimator* from, const GKeyFrame* keyFrame, int index) override;

  uint8_t state = bsNone;
  int16_t colour = 0;
  GFixed x = GFixed::FromInt(0);
  GFixed y = GFixed::FromInt(0);
  int16_t delay = 0;
  GNamedKeyFrameAnimator* animator = nullptr;        // owned
  GNamedKeyFrameAnimator* shadowAnimator = nullptr;  // owned
  GSpritePool* pool = nullptr;

 private:
  void PlayClip(const char* label);
  void ReleaseAnimator(GNamedKeyFrameAnimator*& which);
  bool IsDrawn() const;
};

// Makes bubbles of a colour with the animations and images of the current
// bubble graphics.
class GBallFactory {
 public:
  void Init(void* owner, GGameConfig* config, GSpritePool* pool);
  GBall* Create(int16_t colour);

  GGameConfig* config = nullptr;
  void* owner = nullptr;  // kept for the owner, never used here
  GSpritePool* pool = nullptr;

 private:
  GNamedKeyFrameAnimator* MakeAnimator(int16_t kind, const GNamedKeyFrameAnimator* animation, int16_t image,
                                       bool opaque);
};
