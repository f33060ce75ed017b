// Animations described in XML and read through the property dataset.
#include <gtest/gtest.h>

#include <string>

#include "base/data/GXmlDataset.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"
#include "graphics/sprite/GSprite.h"
#include "tests/graphics/AnimationFixtures.h"

namespace {

using quorvel_test::BuildClip;
using quorvel_test::ExpectSameTables;
using quorvel_test::kClip;

class KeyFrameDataset : public testing::Test {
 protected:
  // Loads the XML text into `animator` from the document's top element.
  int Load(const std::string& xml) {
    // This is an EXPECT because gtest's ASSERT macros return without a value and cannot be used in
    // a function that returns int.
    EXPECT_EQ(document.LoadFromText(GWideString(xml.c_str())), 1) << xml;
    return animator.LoadFromDataset(&document);
  }

  GXmlDataset document;
  GNamedKeyFrameAnimator animator;
};

TEST_F(KeyFrameDataset, XmlAndFileFormGiveTheSameTables) {
  ASSERT_EQ(Load(kClip), 1);
  GKeyFrameAnimator expected;
  BuildClip(expected);
  ExpectSameTables(expected, animator);

  uint8_t* bytes = nullptr;
  uint32_t length = 0;
  // The caller frees the buffer with delete[]. That happens before the comparison, so the loaded
  // tables must not point into it.
  ASSERT_EQ(animator.SaveToMemory(&bytes, &length), 1);
  GKeyFrameAnimator fromFile;
  ASSERT_EQ(fromFile.LoadFromMemory(bytes, length), 1);
  delete[] bytes;
  ExpectSameTables(expected, fromFile);
}

TEST_F(KeyFrameDataset, SetsBaseSpeedAndRewindsButKeepsThePlayState) {
  GSprite sprite;
  animator.SetSprite(&sprite);
  animator.SetPlayState(kfsPlaying);
  // Position and mask are set to values that the load has to change, so the checks below can tell
  // that it rewound and refilled them.
  animator.SetPosition(7);
  animator.channelMask = 0;
  ASSERT_EQ(Load(kClip), 1);
  EXPECT_EQ(animator.GetBaseBitmap(), 3);
  // The sprite shows the base image as soon as the load is done, without a step.
  EXPECT_EQ(sprite.frame.ToInt(), 3);
  EXPECT_EQ(animator.speed.raw, 128);
  EXPECT_EQ(animator.GetPlayState(), kfsPlaying);
  EXPECT_EQ(animator.GetPosition().raw, 0);
  EXPECT_EQ(animator.currentKey, -1);
  EXPECT_EQ(animator.channelMask, 255);
  // Without "Speed" a description plays at a hundredth of a frame per step.
  ASSERT_EQ(Load("<Frames><Frame/></Frames>"), 1);
  // One percent is 2.56 in raw units, cut to 2. A missing base likewise goes back to 0 and does
  // not stay at 3.
  EXPECT_EQ(animator.speed.raw, 2);
  EXPECT_EQ(animator.GetBaseBitmap(), 0);
}

TEST_F(KeyFrameDataset, MissingValuesRepeatThePreviousFrame) {
  ASSERT_EQ(Load(R"(<Frames>
    <Frame/>
    <Frame Alpha="7" Bitmap="-2" X="-3" Y="4"/>
    <Frame Y="5"/>
    <Frame KeyFrame="k"/>
  </Frames>)"),
            1);
  GKeyFrameAnimator expected;
  // Each value is carried over by itself: the third frame sets Y and keeps the image, x and alpha
  // of the second. The first frame has nothing to repeat and gets zeros.
  expected.AddFrame(0, GFixed::FromInt(0), GFixed::FromInt(0), 0, -1);
  expected.AddFrame(-2, GFixed::FromInt(-3), GFixed::FromInt(4), 7, -1);
  expected.AddFrame(-2, GFixed::FromInt(-3), GFixed::FromInt(5), 7, -1);
  expected.AddFrame(-2, GFixed::FromInt(-3), GFixed::FromInt(5), 7, 0);
  expected.AddKeyFrame("k", kfaNone, 0, 0, kfcAll);
  // AddKeyFrame is not told the frame, so the last frame's number is set by hand.
  expected.keyFrames.At(0)->frame = 3;
  ExpectSameTables(expected, animator);
}

TEST_F(KeyFrameDataset, KeyFrameValuesAndActionNames) {
  struct Case {
    const char* attributes;
    uint8_t action;
    int16_t param1, param2, rotate, scale;
    uint8_t mask;
  };
  // Numbers are cut to the width of their field: 70000 becomes 4464 and mask 257 becomes 1. Action
  // names must match exactly, case included, or the action is kfaNone. Without a Mask it is 255.
  const Case kCases[] = {
      {R"(Action="acSetSpeed" Param1="-40" Param2="2" Rotate="90" Scale="256" Mask="12")", kfaSetSpeed, -40,
       2, 90, 256, 12},
      {R"(Action="acWait" Param1="70000")", kfaWait, 70000 - 65536, 0, 0, 0, 255},
      {R"(Action="acStop")", kfaStop, 0, 0, 0, 0, 255},
      {R"(Action="acSetMirror" Param1="3" Mask="257")", kfaSetMirror, 3, 0, 0, 0, 1},
      {R"(Action="acNone")", kfaNone, 0, 0, 0, 0, 255},
      {R"(Action="Stop")", kfaNone, 0, 0, 0, 0, 255},  // the parser's names are not the description's
      {R"(Action="acstop")", kfaNone, 0, 0, 0, 0, 255},
      {"", kfaNone, 0, 0, 0, 0, 255},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(Load(std::string(R"(<Frames><Frame KeyFrame="k" )") + c.attributes + "/></Frames>"), 1);
    ASSERT_EQ(animator.keyFrames.Count(), 1) << c.attributes;
    const GKeyFrame& k = *animator.keyFrames.At(0);
    EXPECT_EQ(k.action, c.action) << c.attributes;
    EXPECT_EQ(k.param1, c.param1) << c.attributes;
    EXPECT_EQ(k.param2, c.param2) << c.attributes;
    EXPECT_EQ(k.rotate, c.rotate) << c.attributes;
    EXPECT_EQ(k.scale, c.scale) << c.attributes;
    EXPECT_EQ(k.channelMask, c.mask) << c.attributes;
  }
}

TEST_F(KeyFrameDataset, MoveTargetsAreResolvedByFullLabel) {
  ASSERT_EQ(Load(R"(<Frames>
    <Frame KeyFrame="twice" Action="acMoveToKeyFrame" Param1="later"/>
    <Frame KeyFrame="nowhere" Action="acMoveToKeyFrame" Param1="missing"/>
    <Frame KeyFrame="prefix" Action="acMoveToKeyFrame" Param1="twi"/>
    <Frame KeyFrame="later"/>
    <Frame KeyFrame="twice" Action="acMoveToKeyFrame" Param1="twice"/>
    <Frame KeyFrame="abcdefghijklmnopqrstuvwxyz" Action="acMoveToKeyFrame" Param1="abcdefghijklmnopqrsXYZ"/>
  </Frames>)"),
            1);
  ASSERT_EQ(animator.keyFrames.Count(), 6);
  // "later" is found although it stands after its first use. "twi" gives -1, since the whole label
  // must match, unlike in GoToKeyFrameByLabel. Of the two "twice" the first wins. The last target
  // is cut to 19 letters like its label, so it finds itself at 5.
  const int16_t expected[] = {3, -1, -1, 0, 0, 5};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(animator.keyFrames.At(k)->param1, expected[k]) << k;
  EXPECT_STREQ(animator.keyFrames.At(5)->label, "abcdefghijklmnopqrs");
}

TEST_F(KeyFrameDataset, AnUnresolvedMovePlaysOn) {
  ASSERT_EQ(Load(R"(<Frames Speed="100">
    <Frame Bitmap="0"/><Frame KeyFrame="go" Bitmap="1" Action="acMoveToKeyFrame" Param1="gone"/><Frame Bitmap="2"/>
  </Frames>)"),
            1);
  GSprite sprite;
  animator.SetSprite(&sprite);
  animator.SetPlayState(kfsPlaying);
  // Three steps at full speed reach image 2. Without Speed="100" the position would still be
  // inside the first frame.
  for (int i = 0; i < 3; ++i) animator.Step();
  EXPECT_EQ(sprite.frame.ToInt(), 2);
}

TEST_F(KeyFrameDataset, FramesAreOneRunOfFrameElements) {
  // Reading ends at the first element that is not a Frame, so the one after Other is not counted.
  // An empty Frames element still loads, with no frames.
  ASSERT_EQ(Load("<Frames><Frame/><Frame/><Other/><Frame/></Frames>"), 1);
  EXPECT_EQ(animator.GetFrameCount(), 2);
  ASSERT_EQ(Load("<Frames/>"), 1);
  EXPECT_EQ(animator.GetFrameCount(), 0);
}

TEST_F(KeyFrameDataset, WithoutFramesNothingLoads) {
  ASSERT_EQ(Load(kClip), 1);
  // A null dataset is refused before the tables are touched, so the five frames stay. A document
  // with another top element fails too, but leaves the tables empty.
  EXPECT_EQ(animator.LoadFromDataset(nullptr), 0);
  EXPECT_EQ(animator.GetFrameCount(), 5);
  EXPECT_EQ(Load("<Animation><Frame/></Animation>"), 0);
  EXPECT_EQ(animator.GetFrameCount(), 0);
  EXPECT_EQ(animator.keyFrames.Count(), 0);
}

}  // namespace
