#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/game/GameFixtures.h"
#include "base/data/GXmlDataset.h"
#include "game/balls/GSpritePool.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"
#include "graphics/sprite/GSprite.h"

namespace {

// Every clip a bubble plays: appearing and dropping end on their end labels,
// the default and highlight clips hold by looping.
constexpr const char* kBubbleAnimation = R"(<Frames Speed="100">
  <Frame KeyFrame="stAppear" Alpha="255" Bitmap="0" Action="acNone"/>
  <Frame Bitmap="1"/>
  <Frame Bitmap="2"/>
  <Frame KeyFrame="stAppearEnd" Bitmap="2" Action="acNone"/>
  <Frame KeyFrame="stDefault" Bitmap="0" Action="acNone"/>
  <Frame KeyFrame="stDefaultHold" Action="acMoveToKeyFrame" Param1="stDefault"/>
  <Frame KeyFrame="stHighlight" Bitmap="3" Action="acNone"/>
  <Frame KeyFrame="stHighlightHold" Action="acMoveToKeyFrame" Param1="stHighlight"/>
  <Frame KeyFrame="stDropDown" Bitmap="0" Y="5" Action="acNone"/>
  <Frame Y="10"/>
  <Frame Y="15"/>
  <Frame KeyFrame="stDropDownEnd" Y="20" Action="acNone"/>
</Frames>)";

struct BallRig {
  explicit BallRig(int16_t sprites = 4, bool animated = true) {
    game_test::SetUpConfig(config, 10, 10);
    if (animated) {
      for (auto*& animation : config.bubbleAnimations) {
        animation = new GXmlDataset;
        animation->LoadFromText(GWideString(kBubbleAnimation));
      }
      config.shadowAnimation = new GXmlDataset;
      config.shadowAnimation->LoadFromText(GWideString(kBubbleAnimation));
    }
    const int16_t counts[] = {sprites, sprites};
    pool.Create(2, counts);
    factory.Init(nullptr, &config, &pool);
  }
  GBall* Make() {
    GBall* ball = factory.Create(1);
    ball->SetPosition(GFixed::FromInt(100), GFixed::FromInt(50));
    return ball;
  }
  // The states the bubble is in after each of `n` updates.
  static std::vector<int> States(GBall* ball, int n) {
    std::vector<int> states;
    for (int i = 0; i < n; ++i) {
      ball->Update();
      states.push_back(ball->GetState());
    }
    return states;
  }
  GGameConfig config;
  GSpritePool pool;
  GBallFactory factory;
};

// Starting a clip on a playing animator writes its first two frames (the
// jump steps, then the clip steps once); the appear clip's end frame is the
// fourth, reached by the second update.
TEST(Ball, AppearingEndsOnItsEndFrame) {
  BallRig rig;
  std::unique_ptr<GBall> ball(rig.Make());
  ASSERT_NE(ball->animator->GetSprite(), nullptr);
  ball->SetState(bsAppearing);
  EXPECT_EQ(ball->GetState(), bsAppearing);
  EXPECT_EQ(BallRig::States(ball.get(), 3), (std::vector<int>{bsAppearing, bsDefault, bsDefault}));
  EXPECT_EQ(ball->animator->GetSprite()->visible, 1);
}

// The drop clip moves the sprite below the bubble's place and finishes it.
TEST(Ball, DroppingMovesTheSpriteDownAndFinishes) {
  BallRig rig;
  std::unique_ptr<GBall> ball(rig.Make());
  ball->SetState(bsDropping);
  ball->Update();
  EXPECT_EQ(ball->GetState(), bsDropping);
  EXPECT_EQ(ball->GetDrawY(), GFixed::FromInt(50 + 15));
  EXPECT_EQ(ball->GetDrawX(), GFixed::FromInt(100));
  ball->Update();
  EXPECT_EQ(ball->GetState(), bsFinished);
}

TEST(Ball, HighlightWaitsForItsDelay) {
  BallRig rig;
  std::unique_ptr<GBall> ball(rig.Make());
  ball->SetState(bsWaitHighlight);
  ball->SetDelay(2);
  EXPECT_EQ(BallRig::States(ball.get(), 4),
            (std::vector<int>{bsWaitHighlight, bsWaitHighlight, bsHighlighted, bsHighlighted}));
  EXPECT_EQ(ball->animator->GetSprite()->frame.ToInt(), ball->animator->GetBaseBitmap() + 3);
}

TEST(Ball, PoppingFinishesAtOnceAndHiddenBubblesShowAgain) {
  BallRig rig;
  std::unique_ptr<GBall> ball(rig.Make());
  ball->SetState(bsPopping);
  EXPECT_EQ(ball->GetState(), bsFinished);
  ball->SetState(bsHidden);
  EXPECT_EQ(ball->animator->GetSprite()->visible, 0);
  EXPECT_EQ(ball->shadowAnimator->GetSprite()->visible, 0);
  ball->SetState(bsDefault);
  EXPECT_EQ(ball->animator->GetSprite()->visible, 1);
  EXPECT_EQ(ball->shadowAnimator->GetSprite()->visible, 1);
}

// Bubbles borrow one sprite of each kind and give them back when deleted;
// the shadow's sprite is opaque, the bubble's blended by plane and alpha.
TEST(Ball, SpritesComeFromThePoolAndGoBack) {
  BallRig rig(2);
  GBall* first = rig.Make();
  GBall* second = rig.Make();
  EXPECT_EQ(rig.pool.GetUsed(skBubble), 2);
  EXPECT_EQ(rig.pool.GetUsed(skShadow), 2);
  const GSprite* sprite = first->animator->GetSprite();
  EXPECT_EQ(sprite->alignment, 1);
  EXPECT_EQ(sprite->drawMode, 3);
  EXPECT_EQ(first->shadowAnimator->GetSprite()->alpha, 255);
  GBall* third = rig.Make();  // the pool is spent: not drawn
  EXPECT_EQ(third->animator->GetSprite(), nullptr);
  third->SetState(bsAppearing);
  EXPECT_EQ(third->GetState(), bsDefault);
  delete first;
  delete second;
  delete third;
  EXPECT_EQ(rig.pool.GetUsed(skBubble), 0);
  EXPECT_EQ(rig.pool.GetUsed(skShadow), 0);
}

// Without animation data the clips that end by themselves end at once.
TEST(Ball, ClipsWithoutAnimationEndAtOnce) {
  BallRig rig(4, false);
  std::unique_ptr<GBall> ball(rig.Make());
  ball->SetState(bsAppearing);
  EXPECT_EQ(ball->GetState(), bsDefault);
  ball->SetState(bsDropping);
  EXPECT_EQ(ball->GetState(), bsFinished);
}

// A new bubble's animators hold the key frames of its data, as reading the
// data would give them, read once: a change of the data set in place does not
// reach later bubbles, while a data set put in its place is read.
TEST(Ball, AnimationsAreReadOnceAndCopiedIntoEveryNewBubble) {
  BallRig rig;
  GNamedKeyFrameAnimator fromData;
  ASSERT_EQ(fromData.LoadFromDataset(rig.config.bubbleAnimations[1]), 1);
  std::unique_ptr<GBall> first(rig.Make());
  const auto sameAnimation = [&](const GNamedKeyFrameAnimator& a) {
    if (a.frames.Count() != fromData.frames.Count() || a.keyFrames.Count() != fromData.keyFrames.Count() ||
        a.speed != fromData.speed || a.GetPlayState() != kfsPlaying)
      return false;
    for (int i = 0; i < a.frames.Count(); ++i)
      if (a.frames.At(i)->bitmap != fromData.frames.At(i)->bitmap ||
          a.frames.At(i)->y != fromData.frames.At(i)->y)
        return false;
    for (int k = 0; k < a.keyFrames.Count(); ++k)
      if (!a.keyFrames.At(k)->LabelIs(fromData.keyFrames.At(k)->label) ||
          a.keyFrames.At(k)->param1 != fromData.keyFrames.At(k)->param1)
        return false;
    return true;
  };
  EXPECT_TRUE(sameAnimation(*first->animator));
  EXPECT_TRUE(sameAnimation(*first->shadowAnimator));

  GXmlDataset* frames = rig.config.bubbleAnimations[1]->Child("Frames");
  ASSERT_NE(frames, nullptr);
  frames->Child("Frame")->SetAttributeInt("Bitmap", 9);
  std::unique_ptr<GBall> second(rig.Make());
  EXPECT_TRUE(sameAnimation(*second->animator));

  GXmlDataset* shorter = new GXmlDataset;
  shorter->LoadFromText(GWideString("<Frames><Frame KeyFrame='stDefault' Bitmap='4'/></Frames>"));
  std::unique_ptr<GXmlDataset> old(rig.config.bubbleAnimations[1]);
  rig.config.bubbleAnimations[1] = shorter;
  std::unique_ptr<GBall> third(rig.Make());
  ASSERT_EQ(third->animator->frames.Count(), 1);
  EXPECT_EQ(third->animator->frames.At(0)->bitmap, 4);
}

}  // namespace
