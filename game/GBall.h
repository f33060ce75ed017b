#pragma once
// One bubble of a field: a colour, a position (its centre in back-buffer
// pixels) and a small state machine whose clips play on the bubble's
// animators. A bubble without animators is not drawn; its clips end as soon
// as they start, so it passes through appearing and dropping at once.

#include <cstdint>

#include "base/GFixed.h"

class GGameConfig;
class GSpritePool;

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

class GBall {
 public:
  GBall() = default;
  ~GBall();
  GBall(const GBall&) = delete;
  GBall& operator=(const GBall&) = delete;

  void Init(GSpritePool* spritePool);

  void SetPosition(GFixed newX, GFixed newY) {
    x = newX;
    y = newY;
  }
  GFixed GetX() const { return x; }
  GFixed GetY() const { return y; }
  // Where the bubble is drawn: its stored position while it has no sprite.
  GFixed GetDrawX() const { return x; }
  GFixed GetDrawY() const { return y; }
  void SetColour(int16_t value) { colour = value; }
  int16_t GetColour() const { return colour; }
  void SetDelay(int16_t value) { delay = value; }
  int16_t GetDelay() const { return delay; }
  uint8_t GetState() const { return state; }
  void SetAnimSpeed(int percent);

  void SetState(uint8_t newState);
  void Update();

  uint8_t state = bsNone;
  int16_t colour = 0;
  GFixed x = GFixed::FromInt(0);
  GFixed y = GFixed::FromInt(0);
  int16_t delay = 0;
  GSpritePool* pool = nullptr;

 private:
  void PlayClip(const char* label);
  void OnClipEnd(const char* label);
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
};
