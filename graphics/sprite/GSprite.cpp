/*
 * Holds the sprite's default behaviour, where updating and drawing do nothing, and one unpark
 * count shared by all sprites.
 */
#include "graphics/sprite/GSprite.h"

GSprite::GSprite()
    : frame(GFixed::FromInt(0)),
      x(GFixed::FromInt(0)),
      y(GFixed::FromInt(0)),
      drawnX(GFixed::FromInt(0)),
      drawnY(GFixed::FromInt(0)),
      drawnFrame(GFixed::FromInt(0)) {}

GSprite::~GSprite() = default;

namespace {
uint32_t g_unparks = 0;
}  // namespace

void GSprite::Unpark() {
  // Leaves the count alone for an unparked sprite, since a changed count makes layers forget their
  // dormant sprites and test them again.
  if (parked == 0) return;
  parked = 0;
  ++g_unparks;
}

uint32_t GSprite::Unparks() { return g_unparks; }

void GSprite::SetTag(uint8_t value) { tag = value; }
void GSprite::Update() {}
void GSprite::Draw(GImage*, const GRect*) {}

void GSprite::SetPosition(GFixed newX, GFixed newY) {
  x = newX;
  y = newY;
}
