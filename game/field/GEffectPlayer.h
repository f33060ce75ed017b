#pragma once
// What the game core needs of the sound-effect scheme: playing an effect by
// its event number. The application's effect scheme implements it; the
// field, gun and grid hold one that may be null (then they stay silent).

#include <cstdint>

// The effect events the game core plays.
enum GEffectEvent : int16_t {
  eeShoot = 8,
  eeExplosion = 9,
  eeStick = 10,
  eeDropDown = 11,
  eeDropBigDown = 12,
  eeCollision = 13,
  eeColourOut = 16,
};

class GEffectPlayer {
 public:
  virtual ~GEffectPlayer() = default;
  // 1 when an effect was started.
  virtual int Play(int eventId) = 0;
};
