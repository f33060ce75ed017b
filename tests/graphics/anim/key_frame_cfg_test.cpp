// Animations read from the parameter tree, and what the loader logs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/data/GCfgTree.h"
#include "graphics/anim/GXmlKeyFrameAnimator.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"
#include "tests/TempFolder.h"
#include "tests/graphics/AnimationFixtures.h"

namespace {

using Entries = std::vector<std::pair<const char*, const char*>>;
using Texts = std::vector<std::string>;
using quorvel_test::TempFolder;

// Each value joins the list kept under its name, so a name given twice would hold two values in
// order. The caller owns the tree.
std::unique_ptr<GCfgTree> Object(const Entries& entries) {
  auto tree = std::make_unique<GCfgTree>();
  for (const auto& [name, value] : entries) tree->values[name].push_back(value);
  return tree;
}

class KeyFrameCfg : public testing::Test {
 protected:
  // The working folder stands for the game's, where the log stays.
  void SetUp() override {
    w32test::ResetMessageBoxes();
    setenv("QUORVEL_GAME_DIR", folder_.path().c_str(), 1);
  }
  // The variable belongs to the whole process. Left set, it would point later tests at this test's
  // folder.
  void TearDown() override { unsetenv("QUORVEL_GAME_DIR"); }

  // Objects are grouped by kind, so the order within the key frames or within the interpolations
  // is kept, but not the order between the two kinds.
  void Add(const char* kind, const Entries& entries) { animation().objects[kind].push_back(Object(entries)); }
  GCfgTree& animation() { return *list_.front(); }

  int Load(GBitmapStore* store = nullptr) { return animator.LoadFromCfg(GCfgObjectCursor(&list_, 0), store); }

  // The error lines of "animator_log.html".
  Texts LoggedErrors() const {
    std::istringstream lines(TempFolder::Read(folder_.path() / "animator_log.html"));
    // regex_match needs the whole line to fit, so lines of the log that are not errors are passed
    // over. The one group holds the message after the label.
    static const std::regex kError(R"(^ *[0-9]+> <B><FONT color= 'ff0000'>Error:</FONT></B> (.*)$)");
    Texts errors;
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
      if (std::regex_match(line, match, kError)) errors.push_back(match[1]);
    return errors;
  }

  TempFolder folder_;
  // A braced list copies its elements and a unique_ptr cannot be copied, so the list is filled by
  // push_back. Its one tree must exist from the start, as animation() and Load both refer to it.
  GCfgObjectList list_ = [] {
    GCfgObjectList list;
    list.push_back(std::make_unique<GCfgTree>());
    return list;
  }();
  GXmlKeyFrameAnimator animator;
};

TEST_F(KeyFrameCfg, BuildsTheSameTablesAsTheOtherForms) {
  animation().values["TotalFrames"] = {"5"};
  Add("KeyFrame", {{"OnFrame", "0"}, {"Label", "stAppear"}});
  Add("KeyFrame", {{"OnFrame", "2"},
                   {"Label", "stHold"},
                   {"Action", "MoveToKeyFrame"},
                   {"Param1", "2"},
                   {"ChannelMask", "3"}});
  Add("KeyFrame",
      {{"OnFrame", "3"}, {"Label", "stLoop"}, {"Action", "Wait"}, {"Param1", "4"}, {"Param2", "9"}});
  Add("KeyFrame", {{"OnFrame", "4"}, {"Label", "stEnd"}, {"Action", "Stop"}});
  // The bitmap run gives its length in Size, where the runs of the other channels give an end
  // value in To.
  Add("Interpolation", {{"Channel", "Bitmap"},
                        {"From", "0"},
                        {"Size", "5"},
                        {"FromKey", "stAppear"},
                        {"ToKey", "stEnd"},
                        {"Type", "Linear"}});
  // Alpha is made of two runs that meet at "stLoop" on frame 3. The first climbs by 255 / 3 = 85 a
  // frame and the second holds 255 up to frame 4.
  Add("Interpolation", {{"Channel", "Alpha"},
                        {"From", "0"},
                        {"To", "255"},
                        {"FromKey", "stAppear"},
                        {"ToKey", "stLoop"},
                        {"Type", "Linear"}});
  Add("Interpolation", {{"Channel", "Alpha"},
                        {"From", "255"},
                        {"To", "255"},
                        {"FromKey", "stLoop"},
                        {"ToKey", "stEnd"},
                        {"Type", "Linear"}});
  // X spans four intervals and so gains 2 pixels a frame: 0, 2, 4, 6, 8.
  Add("Interpolation", {{"Channel", "X"},
                        {"From", "0"},
                        {"To", "8"},
                        {"FromKey", "stAppear"},
                        {"ToKey", "stEnd"},
                        {"Type", "Linear"}});
  ASSERT_EQ(Load(), 1);
  GKeyFrameAnimator expected;
  quorvel_test::BuildClip(expected);
  quorvel_test::ExpectSameTables(expected, animator);
  // The load fills the mask itself, which building a table with AddFrame does not do.
  EXPECT_EQ(animator.channelMask, 255);
  EXPECT_EQ(LoggedErrors(), Texts{});
}

// Two good key frames on frames 0 and 3 of four, and one bad entry.
TEST_F(KeyFrameCfg, BadEntriesAreLoggedAndSkipped) {
  struct Case {
    const char* kind;
    Entries entries;
    const char* message;
  };
  // Text that is no number ("two", "ten") counts as missing, and an unknown channel counts as
  // none. When both labels are unknown, just the FromKey is reported. The 9s would show up in x or
  // alpha if a bad run were applied.
  const Case kCases[] = {
      {"KeyFrame", {{"Label", "c"}}, "Key frames with empty OnFrame are not accepted!"},
      {"KeyFrame", {{"OnFrame", "two"}, {"Label", "c"}}, "Key frames with empty OnFrame are not accepted!"},
      {"KeyFrame", {{"OnFrame", "1"}}, "Key frames with empty label are not accepted!"},
      {"Interpolation",
       {{"From", "9"}, {"To", "9"}, {"FromKey", "a"}, {"ToKey", "b"}, {"Type", "Linear"}},
       "Interpolation with no channel are not accepted!"},
      {"Interpolation",
       {{"Channel", "Colour"}, {"From", "9"}, {"FromKey", "a"}, {"ToKey", "b"}, {"Type", "Linear"}},
       "Interpolation with no channel are not accepted!"},
      {"Interpolation",
       {{"Channel", "X"}, {"To", "9"}, {"FromKey", "a"}, {"ToKey", "b"}, {"Type", "Linear"}},
       "Interpolation without From field are not accepted!"},
      {"Interpolation",
       {{"Channel", "Alpha"}, {"From", "ten"}, {"FromKey", "a"}, {"ToKey", "b"}, {"Type", "Linear"}},
       "Interpolation without From field are not accepted!"},
      {"Interpolation",
       {{"Channel", "X"}, {"From", "9"}, {"ToKey", "b"}, {"Type", "Linear"}},
       "Interpolation without FromKey or ToKey are not accepted!"},
      {"Interpolation",
       {{"Channel", "X"}, {"From", "9"}, {"FromKey", "a"}, {"Type", "Linear"}},
       "Interpolation without FromKey or ToKey are not accepted!"},
      {"Interpolation",
       {{"Channel", "X"}, {"From", "9"}, {"FromKey", "zz"}, {"ToKey", "yy"}, {"Type", "Linear"}},
       "Keyframe zz not found!"},
      {"Interpolation",
       {{"Channel", "X"}, {"From", "9"}, {"FromKey", "a"}, {"ToKey", "yy"}, {"Type", "Linear"}},
       "Keyframe yy not found!"},
  };
  for (const Case& c : kCases) {
    // The tree is emptied for each case but the animator is kept. The load has to replace its
    // tables, or the count of key frames would pass 2.
    animation().values.clear();
    animation().objects.clear();
    animation().values["TotalFrames"] = {"4"};
    Add("KeyFrame", {{"OnFrame", "0"}, {"Label", "a"}});
    // A bad key frame stands between the two good ones, so the load must go on after it for "b" to
    // be read.
    Add(c.kind, c.entries);
    Add("KeyFrame", {{"OnFrame", "3"}, {"Label", "b"}});
    EXPECT_EQ(Load(), 1) << c.message;
    // The cases share one folder, yet a single message is expected: the log starts anew with each
    // load.
    EXPECT_EQ(LoggedErrors(), Texts{c.message});
    EXPECT_EQ(animator.keyFrames.Count(), 2) << c.message;
    for (int f = 0; f < 4; ++f) {
      EXPECT_EQ(animator.frames.At(f)->x.raw, 0) << c.message;
      EXPECT_EQ(animator.frames.At(f)->alpha, 0) << c.message;
    }
  }
}

TEST_F(KeyFrameCfg, TooFewKeyFramesLoadNothing) {
  animation().values["TotalFrames"] = {"3"};
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(LoggedErrors(), Texts{"No key frames found!"});
  // Without any key frame the load gives up after making the frames from TotalFrames, and those
  // three stay. With a single key frame, as below, both tables end up empty.
  EXPECT_EQ(animator.GetFrameCount(), 3);

  Add("KeyFrame", {{"OnFrame", "0"}, {"Label", "only"}});
  // A negative OnFrame is refused with the message for an empty one. That leaves one key frame, so
  // the same load logs a second error about the total.
  Add("KeyFrame", {{"OnFrame", "-1"}, {"Label", "refused"}});
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(LoggedErrors(), (Texts{"Key frames with empty OnFrame are not accepted!",
                                   "Animation must have at least two key frames!"}));
  EXPECT_EQ(animator.GetFrameCount(), 0);
  EXPECT_EQ(animator.keyFrames.Count(), 0);
}

TEST_F(KeyFrameCfg, WithoutAnObjectNothingIsLogged) {
  GCfgObjectList empty;
  // Index -1 names no object, and the load returns before it creates its log file.
  EXPECT_EQ(animator.LoadFromCfg(GCfgObjectCursor(&empty, -1), nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "animator_log.html"));
}

TEST_F(KeyFrameCfg, BitmapRunsMayStartAtANamedImage) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  ASSERT_NE(store, nullptr);
  for (const char* name : {"FIRST", "SECOND"}) {
    const int slot = store->PutImage(2, 2, 0, 0, nullptr, nullptr, -1);
    ASSERT_GE(slot, 0);
    // PutImage counts its slots from after the store's fixed images, so the fixed count is added
    // to get the image number.
    store->GetImage(store->GetFixedCount() + slot)->SetName(name);
  }
  const int second = store->FindByName("SECOND", 0, -1);
  ASSERT_GE(second, 0);
  struct Case {
    const char* from;
    std::vector<int16_t> bitmaps;
    const char* alert;
  };
  // A run counts up by one image a frame from its first. An unknown name gives -1, so the run goes
  // on to 0 and 1, and the load still succeeds after showing its alert.
  const Case kCases[] = {
      {"SECOND",
       {static_cast<int16_t>(second), static_cast<int16_t>(second + 1), static_cast<int16_t>(second + 2)},
       nullptr},
      {"NOPE", {-1, 0, 1}, "Cannot find bitmap NOPE"},  // the store's -1 is used as it is
  };
  for (const Case& c : kCases) {
    w32test::ResetMessageBoxes();
    animation().objects.clear();
    animation().values["TotalFrames"] = {"3"};
    Add("KeyFrame", {{"OnFrame", "0"}, {"Label", "a"}});
    Add("KeyFrame", {{"OnFrame", "2"}, {"Label", "b"}});
    Add("Interpolation", {{"Channel", "Bitmap"},
                          {"From", c.from},
                          {"Size", "3"},
                          {"FromKey", "a"},
                          {"ToKey", "b"},
                          {"Type", "Linear"}});
    ASSERT_EQ(Load(store.get()), 1);
    std::vector<int16_t> bitmaps;
    for (int f = 0; f < 3; ++f) bitmaps.push_back(animator.frames.At(f)->bitmap);
    EXPECT_EQ(bitmaps, c.bitmaps) << c.from;
    const auto boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.alert ? 1u : 0u);
    if (c.alert != nullptr) {
      EXPECT_EQ(boxes[0].text, c.alert);
    }
  }
}

TEST_F(KeyFrameCfg, RunsUseTheLastKeyFrameOfALabelAndAscend) {
  animation().values["TotalFrames"] = {"6"};
  // Two key frames are called "end". A run takes the later one, on frame 4, so the Y run below
  // covers frames 1 to 4 and leaves frame 0 alone.
  Add("KeyFrame", {{"OnFrame", "0"}, {"Label", "end"}});
  Add("KeyFrame", {{"OnFrame", "1"}, {"Label", "start"}});
  Add("KeyFrame", {{"OnFrame", "4"}, {"Label", "end"}});
  Add("KeyFrame", {{"OnFrame", "40000"}, {"Label", "wrapped"}});  // lands outside the frames
  // FromKey lies after ToKey here. The frames are put in ascending order but the values are not
  // swapped: 10 goes to frame 1 and 0 to frame 4.
  Add("Interpolation", {{"Channel", "Y"},
                        {"From", "10"},
                        {"To", "0"},
                        {"FromKey", "end"},
                        {"ToKey", "start"},
                        {"Type", "Linear"}});
  // This run has valid keys and values, but its type is not Linear and it writes nothing. A linear
  // run would have put 10 on frame 1, while x is expected to stay 0.
  Add("Interpolation", {{"Channel", "X"},
                        {"From", "10"},
                        {"To", "0"},
                        {"FromKey", "start"},
                        {"ToKey", "end"},
                        {"Type", "Cubic"}});
  ASSERT_EQ(Load(), 1);
  // In raw units y falls by 2560 over three intervals. 2560 / 3 is cut to 853 and 5120 / 3 to
  // 1706, and these are taken from 2560. Frames 0 and 5 lie outside the run and keep 0.
  const int32_t y[] = {0, 10 * 256, 2560 - 853, 2560 - 1706, 0, 0};
  for (int f = 0; f < 6; ++f) {
    EXPECT_EQ(animator.frames.At(f)->y.raw, y[f]) << f;
    EXPECT_EQ(animator.frames.At(f)->x.raw, 0) << f;
  }
  EXPECT_EQ(animator.frames.At(0)->key, 0);
  EXPECT_EQ(animator.frames.At(4)->key, 2);
  // "wrapped" still takes a place in the table, although it lies on none of the six frames.
  EXPECT_EQ(animator.keyFrames.Count(), 4);
}

TEST_F(KeyFrameCfg, FrameCountsAreKeptToTheFileFormsLimit) {
  animation().values["TotalFrames"] = {"100000"};
  // The load fails for want of key frames, but the frames it made stay and show the count used:
  // 100000 is cut to 65535, the largest unsigned 16-bit number, and -5 becomes 0.
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(animator.GetFrameCount(), 65535);
  animation().values["TotalFrames"] = {"-5"};
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(animator.GetFrameCount(), 0);
}

TEST_F(KeyFrameCfg, PlainFramesFromLists) {
  std::unique_ptr<GCfgTree> frames = Object({});
  // The lists may differ in length: the missing entries of "a" and "y" are read as 0. Hexadecimal
  // is accepted, so 0x80 is 128.
  frames->values["f"] = {"4", "5", "6"};
  frames->values["a"] = {"255", "0x80"};
  frames->values["x"] = {"-1", "2", "3"};
  frames->values["y"] = {"7"};
  animation().objects["Frames"].push_back(std::move(frames));
  // This key frame must not survive the load, since the expected animator has none.
  animator.AddKeyFrame("gone", kfaNone, 0, 0, kfcAll);
  ASSERT_EQ(animator.LoadFramesFromCfg(&animation()), 1);
  GKeyFrameAnimator expected;
  expected.AddFrame(4, GFixed::FromInt(-1), GFixed::FromInt(7), 255, -1);
  expected.AddFrame(5, GFixed::FromInt(2), GFixed::FromInt(0), 128, -1);
  expected.AddFrame(6, GFixed::FromInt(3), GFixed::FromInt(0), 0, -1);
  quorvel_test::ExpectSameTables(expected, animator);

  EXPECT_EQ(animator.LoadFramesFromCfg(nullptr), 0);
  GCfgTree noFrames;
  // A tree without "Frames" fails, and the three frames loaded before are gone afterwards.
  EXPECT_EQ(animator.LoadFramesFromCfg(&noFrames), 0);
  EXPECT_EQ(animator.GetFrameCount(), 0);
}

}  // namespace
