// The bubble animations of the built data set on the game core's bubbles: a
// bubble at rest shows its plain image, whatever speed the field gave it and
// whichever clip it came from, so that only the group under the pointer ever
// pulses.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "game/balls/GBall.h"
#include "game/config/GGameConfig.h"
#include "game/balls/GSpritePool.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"
#include "graphics/sprite/GSprite.h"
#include "tests/data/DataTree.h"

namespace {

// The skins name their folders relative to the game folder.
class InGameFolder {
 public:
  InGameFolder() : before(std::filesystem::current_path()) {
    std::filesystem::current_path(data_test::GameDir());
  }
  ~InGameFolder() { std::filesystem::current_path(before); }

 private:
  std::filesystem::path before;
};

// The images a bubble shows over `updates` updates in which it stays at rest.
std::set<int> ImagesAtRest(GBall& ball, int updates) {
  std::set<int> images;
  for (int i = 0; i < updates; ++i) {
    ball.Update();
    if (ball.GetState() == bsDefault) images.insert(ball.animator->GetSprite()->frame.ToInt());
  }
  return images;
}

TEST(DataBubbles, ABubbleAtRestShowsItsPlainImageAtEverySpeed) {
  InGameFolder folder;
  for (int skin = 0; skin < 3; ++skin) {
    for (int graphics = 1; graphics <= 2; ++graphics) {
      SCOPED_TRACE("skin " + std::to_string(skin + 1) + ", graphics " + std::to_string(graphics));
      GGameConfig config;
      config.SetDefaultConstants(nullptr);
      config.LoadSkins("800x600/Game/skins.xml");
      config.SelectGraphics(static_cast<int16_t>(skin), 0, graphics, 0);
      ASSERT_NE(config.GetParsedBubbleAnimation(0), nullptr);
      GSpritePool pool;
      const int16_t counts[2] = {4, 4};
      pool.Create(2, counts);
      GBallFactory factory;
      factory.Init(nullptr, &config, &pool);
      // The field deals speeds of 20 to 100 percent when bubbles appear.
      for (int speed = 20; speed <= 100; ++speed) {
        SCOPED_TRACE("speed " + std::to_string(speed));
        std::unique_ptr<GBall> ball(factory.Create(static_cast<int16_t>(speed % 6)));
        const std::set<int> plain = {config.GetBubbleBitmap(speed % 6)};
        ball->SetAnimSpeed(speed);
        ball->SetState(bsAppearing);
        EXPECT_EQ(ImagesAtRest(*ball, 120), plain) << "after appearing";
        EXPECT_EQ(ball->GetState(), bsDefault);
        ball->SetState(bsHighlighted);
        ImagesAtRest(*ball, 17);
        ball->SetState(bsDefault);
        EXPECT_EQ(ImagesAtRest(*ball, 60), plain) << "after a highlight";
      }
    }
  }
}

}  // namespace
