#pragma once
// GParticle: one sprite of an effect, born on a path, living a number of
// ticks, and redrawn every tick from its effect's strategies as a function
// of its age.

#include <cstdint>

#include "game/curves/GMovement.h"
#include "graphics/anim/GRotoSprite.h"

class GParticleEffect;

class GParticle {
 public:
  enum State { kDead = 0, kAlive = 1 };

  // Takes on the effect: frame, colour table and draw mode, alpha 1, and
  // the place at age 0.
  void Begin(GParticleEffect* newEffect);
  // One tick; false when the particle is dead (also when it dies now).
  bool Step();
  // Recomputes the position from the path and the particle's age.
  void Move();
  // Dead and hidden, with the layer told to repaint where it stood.
  void Hide();

  int16_t x = 0;
  int16_t y = 0;
  GParticlePath path;
  int followUp = -1;  // effect started where the particle dies; -1 none
  GParticleEffect* effect = nullptr;
  GRotoSprite sprite;
  int state = kDead;
  int life = 0;  // ticks
  int age = 0;   // ticks
  int spin = 0;  // degrees per tick
};
