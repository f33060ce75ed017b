// The sprite's starting state, which the layer relies on.
#include <gtest/gtest.h>

#include "graphics/sprite/GSprite.h"

namespace {

TEST(Sprite, StartsInvisibleInTheImageTypeModeAtTheOrigin) {
  GSprite sprite;
  EXPECT_EQ(sprite.visible, 0);
  // With visible also 0, a sprite that was never shown leaves no earlier area for the layer to
  // redraw.
  EXPECT_EQ(sprite.drawnVisible, 0);
  EXPECT_EQ(sprite.drawMode, dmImageType);
  EXPECT_EQ(sprite.alignment, 0);
  EXPECT_EQ(sprite.subPixel, 0);
  EXPECT_EQ(sprite.alpha, 0);
  EXPECT_EQ(sprite.mirror, 0);
  EXPECT_EQ(sprite.drawnMirror, 0);
  for (GFixed f : {sprite.frame, sprite.x, sprite.y, sprite.drawnFrame, sprite.drawnX, sprite.drawnY}) {
    EXPECT_EQ(f.raw, 0);
  }
  EXPECT_EQ(sprite.colourTable, nullptr);
  EXPECT_EQ(sprite.drawnColourTable, nullptr);
  EXPECT_EQ(sprite.screenRect, GRect());
  EXPECT_EQ(sprite.drawnRect, GRect());
}

TEST(Sprite, SetPositionAndTag) {
  GSprite sprite;
  // Raw units are 1/256, so 2560 + 128 is 10.5 and -1 lies just below zero; both must be stored
  // exactly, and rounding to whole pixels or clamping at zero would fail here.
  sprite.SetPosition(GFixed::FromRaw(2560 + 128), GFixed::FromRaw(-1));
  EXPECT_EQ(sprite.x.raw, 2688);
  EXPECT_EQ(sprite.y.raw, -1);
  GSprite* base = &sprite;
  base->SetTag(7);
  EXPECT_EQ(sprite.tag, 7);
}

}  // namespace
