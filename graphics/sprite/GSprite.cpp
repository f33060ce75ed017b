#include "graphics/sprite/GSprite.h"

GSprite::GSprite()
    : frame(GFixed::FromInt(0)),
      x(GFixed::FromInt(0)),
      y(GFixed::FromInt(0)),
      drawnX(GFixed::FromInt(0)),
      drawnY(GFixed::FromInt(0)),
      drawnFrame(GFixed::FromInt(0)) {}

GSprite::~GSprite() = default;

void GSprite::SetTag(uint8_t value) { tag = value; }
void GSprite::Update() {}
void GSprite::Draw(GImage*, const GRect*) {}

void GSprite::SetPosition(GFixed newX, GFixed newY) {
  x = newX;
  y = newY;
}
