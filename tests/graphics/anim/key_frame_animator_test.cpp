// Playback of the key-frame animator: speed, channels, key frames, actions,
// jumps and the commands of a scripted owner.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "graphics/anim/GKeyFrameAnimator.h"
#include "graphics/sprite/GSprite.h"
#include "host/test/w32test.h"

namespace {

using Trace = std::vector<int>;

// Records what the animator reports, as "label@index", "play", "wait", "stop".
class Recorder : public GKeyFrameListener {
 public:
  void OnKeyFrame(GKeyFrameAnimator* animator, const GKeyFrame* keyFrame, int index) override {
    // The event is noted before onKey runs, so what the callback sets off, such as a stop, comes
    // after its key frame in the list.
    events.push_back(std::string(keyFrame->label) + "@" + std::to_string(index));
    if (onKey) onKey(animator, keyFrame);
  }
  void OnWait(GKeyFrameAnimator*) override { events.push_back("wait"); }
  void OnStop(GKeyFrameAnimator*) override { events.push_back("stop"); }
  void OnPlay(GKeyFrameAnimator*) override { events.push_back("play"); }

  std::vector<std::string> events;
  std::function<void(GKeyFrameAnimator*, const GKeyFrame*)> onKey;
};

// An animator driving a sprite and reporting to a recorder.
struct AnimatorRig {
  // Frames 0..n-1: frame i shows image i at (i, -i) pixels with alpha 10 i.
  void Build(int n) {
    // Frames are appended, so a second Build without a Clear would lengthen the table. Alpha wraps
    // from frame 26 on (260 becomes 4), but no test here looks at it that far.
    for (int i = 0; i < n; ++i)
      animator.AddFrame(static_cast<int16_t>(i), GFixed::FromInt(i), GFixed::FromInt(-i),
                        static_cast<uint8_t>(10 * i), -1);
    animator.SetSprite(&sprite);
    animator.SetListener(&recorder);
  }

  // Places a new key frame on frame f and returns its index.
  int Key(const char* label, uint8_t action, int param, int f, uint8_t mask = kfcAll) {
    // The link has two ends: the key frame's frame is where a jump lands, and the frame's key is
    // what a step looks up. Frame f must exist, so Build comes first.
    animator.AddKeyFrame(label, action, static_cast<int16_t>(param), 0, mask);
    const int index = animator.keyFrames.Count() - 1;
    animator.keyFrames.At(index)->frame = static_cast<int16_t>(f);
    animator.frames.At(f)->key = static_cast<int16_t>(index);
    return index;
  }

  // Starts playing with every channel written, as a loaded animation does.
  void Play() {
    // AddFrame leaves the mask empty, and a step would then write nothing for Advance to see.
    animator.channelMask = kfcAll;
    animator.SetPlayState(kfsPlaying);
  }

  // The image the sprite shows after each of n steps.
  Trace Advance(int n) {
    // The sprite is sampled after the step, so a step that writes nothing repeats the image before
    // it. That is why a trace that runs into a stop ends in a doubled number, such as 5, 5.
    Trace shown;
    for (int i = 0; i < n; ++i) {
      animator.Step();
      shown.push_back(sprite.frame.ToInt());
    }
    return shown;
  }

  GKeyFrameAnimator animator;
  GSprite sprite;
  Recorder recorder;
};

// The fixture is itself a rig, so plain tests use its members directly. Tests whose cases would
// leave state behind build a fresh rig for each case.
class KeyFrameAnimator : public testing::Test, public AnimatorRig {
 protected:
  void SetUp() override { w32test::ResetMessageBoxes(); }
};

TEST_F(KeyFrameAnimator, StartsStoppedAtFullSpeedWritingNothing) {
  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  EXPECT_EQ(animator.speed.raw, 256);
  EXPECT_EQ(animator.currentKey, 0);
  EXPECT_EQ(animator.commandTarget, -1);
  EXPECT_EQ(animator.ActionsEnabled(), 1);
  // Filled by AddFrame alone, the mask is empty: playing writes nothing.
  Build(3);
  // Two steps would write images 0 and 1, so a 77 that stays shows that nothing was written.
  sprite.frame = GFixed::FromInt(77);
  animator.SetPlayState(kfsPlaying);
  EXPECT_EQ(Advance(2), (Trace{77, 77}));
  EXPECT_EQ(sprite.visible, 0);
}

TEST_F(KeyFrameAnimator, SetSpeedKeepsToOneFramePerStep) {
  struct Case {
    int percent;
    int32_t raw;
  };
  // raw is percent * 256 / 100 cut towards zero: 33 gives 84.48, so 84, and 1 gives 2.56, so 2.
  // The result stays within -256..256. INT_MAX and INT_MIN catch a limit applied after the
  // product, which would already have overflowed an int.
  constexpr Case kCases[] = {{100, 256},  {50, 128},  {33, 84},     {1, 2},         {0, 0},
                             {-50, -128}, {101, 256}, {-101, -256}, {INT_MAX, 256}, {INT_MIN, -256}};
  for (const Case& c : kCases) {
    animator.SetSpeed(c.percent);
    EXPECT_EQ(animator.speed.raw, c.raw) << c.percent;
  }
}

// A step writes the frame at the whole part of the position and then adds the speed. At 50 percent
// the raw position goes 0, 128, 256, 384, which shows 0, 0, 1, 1.
TEST_F(KeyFrameAnimator, PositionAdvancesAtTheSpeed) {
  struct Case {
    int percent;
    int16_t start;
    Trace shown;
  };
  const Case kCases[] = {
      {100, 0, {0, 1, 2, 3, 4, 5, 5}},   // the step after the last frame stops
      {50, 0, {0, 0, 1, 1, 2, 2, 3}},    //
      {33, 0, {0, 0, 0, 0, 1, 1, 1}},    // raw 84: 0, 84, 168, 252, 336
      {250, 0, {0, 1, 2, 3, 4, 5, 5}},   // never more than one frame a step
      {-100, 3, {3, 2, 1, 0, 0, 0, 0}},  // backwards, stopping below 0
      {-50, 2, {2, 1, 1, 0, 0, 0, 0}},   // floors: 2, 1.5, 1, 0.5, 0, then -0.5 stops
      {0, 4, {4, 4, 4, 4, 4, 4, 4}},     // held on one frame
  };
  for (const Case& c : kCases) {
    // The cases share one animator, so the old frames must go and speed and position are set anew.
    // Otherwise a case would start from what the one before it left.
    animator.frames.Clear();
    Build(6);
    animator.SetSpeed(c.percent);
    animator.SetPosition(c.start);
    Play();
    EXPECT_EQ(Advance(static_cast<int>(c.shown.size())), c.shown) << c.percent;
  }
}

// Steps one and two show frames 0 and 1. The third finds position 2 beyond the table, stops and
// rewinds. The current key frame becomes -1, whereas a new animator starts with 0.
TEST_F(KeyFrameAnimator, RunningOffTheTableStopsAndRewinds) {
  Build(2);
  Play();
  Advance(3);
  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  EXPECT_EQ(animator.GetPosition().raw, 0);
  EXPECT_EQ(animator.currentKey, -1);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"play", "stop"}));
}

TEST_F(KeyFrameAnimator, WritesTheChannelsOfTheMask) {
  struct Case {
    uint8_t mask;
    bool bitmap, alpha, x, y;
  };
  constexpr Case kCases[] = {
      {0, false, false, false, false},       {kfcBitmap, true, false, false, false},
      {kfcAlpha, false, true, false, false}, {kfcX, false, false, true, false},
      {kfcY, false, false, false, true},     {kfcBitmap | kfcY, true, false, false, true},
      {kfcAll, true, true, true, true}};
  for (const Case& c : kCases) {
    AnimatorRig fresh;
    fresh.Build(2);
    fresh.Key("k", kfaNone, 0, 0, c.mask);
    // Base and origin are added to the frame's values: frame 1 gives image 100 + 1, x 10 + 1 and y
    // 20 - 1. None of these is 99, so a 99 left in the sprite means an unwritten channel.
    fresh.animator.SetBaseBitmap(100);
    fresh.animator.SetOrigin(GFixed::FromInt(10), GFixed::FromInt(20));
    GSprite& target = fresh.sprite;
    target.frame = target.x = target.y = GFixed::FromInt(99);
    target.alpha = 99;
    // Play would set the full mask and hide the effect of the key frame's own.
    fresh.animator.SetPlayState(kfsPlaying);
    // The key frame's own frame is written with the mask before it (empty).
    EXPECT_EQ(fresh.Advance(1), Trace{99});
    fresh.Advance(1);
    EXPECT_EQ(target.frame.ToInt(), c.bitmap ? 101 : 99) << int{c.mask};
    EXPECT_EQ(target.visible, c.bitmap ? 1 : 0) << int{c.mask};
    EXPECT_EQ(target.alpha, c.alpha ? 10 : 99) << int{c.mask};
    EXPECT_EQ(target.x.ToInt(), c.x ? 11 : 99) << int{c.mask};
    EXPECT_EQ(target.y.ToInt(), c.y ? 19 : 99) << int{c.mask};
  }
}

TEST_F(KeyFrameAnimator, ReportsEachKeyFrameOnceWhenPassed) {
  Build(6);
  Key("first", kfaNone, 0, 1);
  Key("second", kfaNone, 0, 4);
  Play();
  // Six steps show frames 0 to 5 and the seventh stops. The eighth finds the animator stopped and
  // reports no second "stop".
  Advance(8);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"play", "first@0", "second@1", "stop"}));
}

// One key frame with the action on frame 1 of frames 0..5, played from 0.
TEST_F(KeyFrameAnimator, ActionsOfKeyFrames) {
  struct Case {
    const char* name;
    uint8_t action;
    int param;
    Trace shown;
    int state;
    std::vector<std::string> events;
  };
  // The action runs after the frame is written and before the position advances. In "speed" the
  // key frame at raw 256 sets the speed to 128 first, so the next position is 384, still frame 1,
  // and it is reported again. A wait of -1 is not counted down, and the unknown action 9 is
  // ignored.
  const Case kCases[] = {
      {"none", kfaNone, 0, {0, 1, 2, 3, 4, 5, 5}, kfsStopped, {"play", "k@0", "stop"}},
      // At half speed the key frame's frame comes round again.
      {"speed", kfaSetSpeed, 50, {0, 1, 1, 2, 2, 3, 3}, kfsPlaying, {"play", "k@0", "k@0"}},
      // Shown for n + 2 steps: written, n steps counted down, one resuming.
      {"wait", kfaWait, 2, {0, 1, 1, 1, 1, 2, 3}, kfsPlaying, {"play", "k@0", "wait", "play"}},
      {"wait forever", kfaWait, -1, {0, 1, 1, 1, 1, 1, 1}, kfsWaiting, {"play", "k@0", "wait"}},
      {"stop", kfaStop, 0, {0, 1, 1, 1, 1, 1, 1}, kfsStopped, {"play", "k@0", "stop"}},
      {"mirror", kfaSetMirror, 3, {0, 1, 2, 3, 4, 5, 5}, kfsStopped, {"play", "k@0", "stop"}},
      {"unknown", 9, 3, {0, 1, 2, 3, 4, 5, 5}, kfsStopped, {"play", "k@0", "stop"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    AnimatorRig fresh;
    fresh.Build(6);
    fresh.Key("k", c.action, c.param, 1);
    fresh.Play();
    EXPECT_EQ(fresh.Advance(static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(fresh.animator.GetPlayState(), c.state);
    EXPECT_EQ(fresh.recorder.events, c.events);
    EXPECT_EQ(fresh.sprite.mirror, c.action == kfaSetMirror ? c.param : 0);
  }
}

// The stop rewinds to 0, but the step that ran it goes on to add the speed, which gives 256.
// Playing again therefore shows frame 1, and a restart from frame 0 needs SetPosition first.
TEST_F(KeyFrameAnimator, StopInsideAStepStillAdvances) {
  Build(6);
  Key("end", kfaStop, 0, 2);
  Play();
  Advance(3);
  EXPECT_EQ(animator.GetPosition().raw, 256);
  animator.SetPlayState(kfsPlaying);
  EXPECT_EQ(Advance(1), Trace{1});
}

// The five steps fall on raw 0, 128, 256, 384 and 512, and the third and fourth are both on frame
// 1. The action sets the speed already in use, so it does not alter this path.
TEST_F(KeyFrameAnimator, HalfSpeedRunsAKeyFrameOnBothSteps) {
  Build(4);
  animator.SetSpeed(50);
  Key("slow", kfaSetSpeed, 50, 1);
  Play();
  Advance(5);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"play", "slow@0", "slow@0"}));
}

// The jump sets position 1, the target's frame, and the rest of the step adds one, so frame 2
// comes next. Frame 1 is not visited and the target's stop does not run.
TEST_F(KeyFrameAnimator, MoveLandsAfterTheTargetWithoutRunningIt) {
  Build(6);
  Key("target", kfaStop, 0, 1);
  Key("jump", kfaMoveToKeyFrame, 0, 3);
  animator.SetPosition(2);
  Play();
  EXPECT_EQ(Advance(4), (Trace{2, 3, 2, 3}));
  EXPECT_EQ(animator.GetPlayState(), kfsPlaying);
}

TEST_F(KeyFrameAnimator, JumpLoopAtFullSpeedPlaysItsSegmentForever) {
  Build(10);
  Key("loopStart", kfaNone, 0, 2);
  Key("loopEnd", kfaMoveToKeyFrame, 0, 7);
  // The animator is still stopped, so this places it on frame 2 without stepping.
  animator.GoToKeyFrameByLabel("loopStart");
  Play();
  const Trace shown = Advance(1000);
  // The first pass enters at frame 2 and shows six frames. Later passes show five, 3 to 7, because
  // a jump lands one frame after its target.
  EXPECT_EQ(Trace(shown.begin(), shown.begin() + 6), (Trace{2, 3, 4, 5, 6, 7}));
  // After the entry the frames after the target follow each other in turn,
  // each once per pass, with no frame skipped or shown twice.
  for (size_t i = 6; i < shown.size(); ++i)
    ASSERT_EQ(shown[i], shown[i - 1] == 7 ? 3 : shown[i - 1] + 1) << "step " << i;
  EXPECT_EQ(animator.GetPlayState(), kfsPlaying);
}

TEST_F(KeyFrameAnimator, MovesToMissingKeyFramesAreIgnored) {
  for (int target : {-1, 2, 300}) {
    AnimatorRig fresh;
    fresh.Build(4);
    fresh.Key("bad", kfaMoveToKeyFrame, target, 1);
    // With two key frames, 2 is the first index past the table. This one lies on frame 0, so a
    // target clamped to the last key frame would show up: the third step would be on frame 1, not
    // 2.
    fresh.animator.AddKeyFrame("other", kfaNone, 0, 0, kfcAll);  // on frame 0
    fresh.Play();
    EXPECT_EQ(fresh.Advance(3), (Trace{0, 1, 2})) << target;
  }
}

TEST_F(KeyFrameAnimator, KeyFramesOutsideTheTablesAreHarmless) {
  Build(3);
  Key("far", kfaNone, 0, 0);
  animator.keyFrames.At(0)->frame = 500;  // a key frame beyond the frames
  animator.frames.At(2)->key = 40;        // a frame naming a missing key frame
  Play();
  // The animator is playing, so the jump to frame 500 steps at once, finds no such frame and
  // stops. This is the first "stop" of the list.
  animator.GoToKeyFrame(0);
  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  Play();
  // The first step meets the missing key frame 40 and reports nothing, and the second runs off the
  // end. Frame 0 is not played, so "far" is not reported.
  animator.SetPosition(2);
  Advance(2);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"play", "stop", "play", "stop"}));
}

TEST_F(KeyFrameAnimator, EveryKeyFrameOfALongTableIsReached) {
  // 300 key frames are more than a byte can number, so an index kept in 8 bits would fail here.
  Build(300);
  for (int i = 0; i < 300; ++i) Key(("k" + std::to_string(i)).c_str(), kfaNone, 0, i);
  Play();
  Advance(300);
  // "play" is event 0, so key frame i is event i + 1. The 300 steps end on the last frame, before
  // any stop.
  ASSERT_EQ(recorder.events.size(), 301u);
  EXPECT_EQ(recorder.events[200], "k199@199");
  EXPECT_EQ(recorder.events.back(), "k299@299");
}

// The look-up goes through the table in order and takes the first label that begins with the text.
// "stAppear" finds "stAppearEnd" at 0 ahead of the exact label at 1, and empty text fits the first
// label. "stAppearEndX" is longer than the label it resembles and finds nothing.
TEST_F(KeyFrameAnimator, GoToKeyFrameByLabelTakesTheFirstLabelWithThatBeginning) {
  Build(6);
  Key("stAppearEnd", kfaNone, 0, 4);
  Key("stAppear", kfaNone, 0, 1);
  Key("stAppear", kfaNone, 0, 2);
  struct Case {
    const char* label;
    int key;
  };
  constexpr Case kCases[] = {
      {"stAppear", 0}, {"stAppearE", 0}, {"", 0}, {"stAppearEndX", -1}, {"nothing", -1}};
  for (const Case& c : kCases) {
    // Both are put back so that a failed look-up can be told apart: it must leave -1 and position
    // 5, while key frame 0 lies on frame 4.
    animator.currentKey = -1;
    animator.SetPosition(5);
    animator.GoToKeyFrameByLabel(c.label);
    EXPECT_EQ(animator.currentKey, c.key) << c.label;
    EXPECT_EQ(animator.GetPosition().ToInt(), c.key < 0 ? 5 : 4) << c.label;
  }
}

TEST_F(KeyFrameAnimator, GoToKeyFrameStepsAtOnceWhilePlaying) {
  Build(6);
  Key("a", kfaNone, 0, 3);
  Play();
  // While playing, the jump includes a step: frame 3 is written and the position moves on to 4. An
  // index outside the table causes neither the move nor the step.
  animator.GoToKeyFrame(0);
  EXPECT_EQ(sprite.frame.ToInt(), 3);
  EXPECT_EQ(animator.GetPosition().ToInt(), 4);
  animator.GoToKeyFrame(1);  // past the table: nothing
  EXPECT_EQ(animator.GetPosition().ToInt(), 4);
}

TEST_F(KeyFrameAnimator, LabelsKeepNineteenCharacters) {
  Build(2);
  const char* kLong = "abcdefghijklmnopqrstuvwxyz";
  Key(kLong, kfaNone, 0, 1);
  EXPECT_EQ(std::string(animator.keyFrames.At(0)->label), std::string(kLong, 19));
  // The text looked for is cut to 19 characters too. Uncut, its 26 letters could not be the
  // beginning of a 19-letter label.
  animator.GoToKeyFrameByLabel(kLong);
  EXPECT_EQ(animator.currentKey, 0);
}

// The listener is told before the action runs, so a stop made in the callback wins: there is no
// "wait" event and the counter stays 0.
TEST_F(KeyFrameAnimator, AListenerThatStopsTheAnimatorCancelsTheAction) {
  Build(4);
  Key("w", kfaWait, 5, 1);
  recorder.onKey = [](GKeyFrameAnimator* a, const GKeyFrame*) { a->SetPlayState(kfsStopped); };
  Play();
  Advance(2);
  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  EXPECT_EQ(animator.waitCounter, 0);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"play", "w@0", "stop"}));
}

// The callback takes the sprite away just before the mirror action, so that action and the later
// steps have to manage with a null sprite.
TEST_F(KeyFrameAnimator, MirrorWithoutASpriteLeftByTheListener) {
  Build(3);
  Key("m", kfaSetMirror, 1, 1);
  recorder.onKey = [](GKeyFrameAnimator* a, const GKeyFrame*) { a->SetSprite(nullptr); };
  Play();
  Advance(3);
  EXPECT_EQ(sprite.mirror, 0);
}

TEST_F(KeyFrameAnimator, CommandsCheckTheirKeyFrames) {
  Build(6);
  Key("a", kfaNone, 0, 1);
  Key("b", kfaNone, 0, 4);
  struct Case {
    int16_t command;
    int a, b;
    int result;
    const char* alert;
  };
  // As the tests below show, 1 moves to key frame a, 2 plays from a to b, 3 plays to a at b
  // percent, 4 waits, 5 stops and 6 sets the speed. With two key frames, index 2 is the first bad
  // one. Commands 0 and 7 are refused without an alert.
  constexpr Case kCases[] = {
      {1, 2, 0, 0, "cmaMoveToFrame-invalid command parameter: Invalid Keyframe!"},
      {1, -1, 0, 0, "cmaMoveToFrame-invalid command parameter: Invalid Keyframe!"},
      {2, 0, 2, 0, "cmaMoveToFrame-invalid command parameter:: Invalid Keyframe!"},
      {2, 5, 1, 0, "cmaMoveToFrame-invalid command parameter:: Invalid Keyframe!"},
      {3, 7, 100, 0, "cmaMoveToFrame-invalid command parameter:: Invalid Keyframe!"},
      {0, 0, 0, 0, nullptr},
      {7, 0, 0, 0, nullptr},
      {1, 1, 0, 1, nullptr},
      {4, 3, 0, 1, nullptr},
      {5, 0, 0, 1, nullptr},
      {6, 40, 0, 1, nullptr},
  };
  for (const Case& c : kCases) {
    w32test::ResetMessageBoxes();
    // An accepted command turns actions off and stays pending, so both are put back before the
    // next case. The 9 is there to be cleared: even a refused command resets the target to -1.
    animator.EnableActions();
    animator.pendingCommand = 0;
    animator.commandTarget = 9;
    EXPECT_EQ(animator.ExecuteCommand(c.command, c.a, c.b), c.result) << c.command;
    EXPECT_EQ(animator.commandTarget, -1);
    EXPECT_EQ(animator.pendingCommand, c.result ? c.command : 0);
    EXPECT_EQ(animator.ActionsEnabled(), c.result ? 0 : 1);
    const auto boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), c.alert ? 1u : 0u) << c.command << " " << c.a;
    if (c.alert) {
      EXPECT_EQ(boxes[0].text, c.alert);
      EXPECT_EQ(boxes[0].caption, "Alert");
    }
  }
}

TEST_F(KeyFrameAnimator, SimpleCommandsSetStateAndSpeed) {
  Build(6);
  ASSERT_EQ(animator.ExecuteCommand(4, 3, 0), 1);
  EXPECT_EQ(animator.GetPlayState(), kfsWaiting);
  EXPECT_EQ(animator.waitCounter, 3);
  // -40 percent is -102.4 in raw units, cut towards zero to -102.
  ASSERT_EQ(animator.ExecuteCommand(6, -40, 0), 1);
  EXPECT_EQ(animator.speed.raw, -102);
  ASSERT_EQ(animator.ExecuteCommand(5, 0, 0), 1);
  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"wait", "stop"}));
}

TEST_F(KeyFrameAnimator, MoveCommandReportsButLeavesActionsOff) {
  Build(6);
  Key("a", kfaNone, 0, 1, kfcBitmap);
  Key("halt", kfaStop, 0, 3);
  // The move takes on the key frame's mask and reports it, but stays on frame 1. That is why "a"
  // is reported a second time once playing starts.
  ASSERT_EQ(animator.ExecuteCommand(1, 0, 0), 1);
  EXPECT_EQ(animator.GetPosition().ToInt(), 1);
  EXPECT_EQ(animator.channelMask, kfcBitmap);
  EXPECT_EQ(animator.currentKey, 0);
  animator.SetPlayState(kfsPlaying);
  Advance(4);  // frames 1..4: "halt" is reported, but does not stop
  EXPECT_EQ(animator.GetPlayState(), kfsPlaying);
  animator.EnableActions();
  // With actions back on, the jump steps at once because the animator is playing, and this time
  // the stop of "halt" runs.
  animator.GoToKeyFrame(1);
  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"a@0", "play", "a@0", "halt@1", "halt@1", "stop"}));
}

TEST_F(KeyFrameAnimator, PlayBetweenRunsOnlyTheTargetsAction) {
  struct Case {
    int from, to;
    int startSpeed;
    int32_t speed;
    Trace shown;
  };
  // Three key frames that stop, on frames 1, 3 and 5.
  const Case kCases[] = {
      {0, 2, -100, 256, {1, 2, 3, 4, 5, 5}},  // passes key frame 1, stops on 2
      {2, 0, 100, -256, {5, 4, 3, 2, 1, 1}},  // backwards from 2 to 0
      {0, 0, -100, 256, {1, 1, 1}},           // forwards, and the start is the end
  };
  // The key frames would all stop the animator, but the command turns actions off except at its
  // target. From 0 to 2, frame 3 is passed and frame 5 stops. The start speeds point the wrong way
  // on purpose: the command keeps their size and picks the sign, going forwards when start and end
  // are the same.
  for (const Case& c : kCases) {
    AnimatorRig fresh;
    fresh.Build(8);
    for (int f : {1, 3, 5}) fresh.Key("k", kfaStop, 0, f);
    fresh.animator.SetSpeed(c.startSpeed);
    ASSERT_EQ(fresh.animator.ExecuteCommand(2, c.from, c.to), 1);
    EXPECT_EQ(fresh.animator.commandTarget, c.to);
    EXPECT_EQ(fresh.animator.speed.raw, c.speed);
    // Play is not needed to fill the mask, since the command takes it from the starting key frame.
    fresh.animator.SetPlayState(kfsPlaying);
    EXPECT_EQ(fresh.Advance(static_cast<int>(c.shown.size())), c.shown) << c.from << "->" << c.to;
  }
}

TEST_F(KeyFrameAnimator, PlayToTurnsTowardsTheTarget) {
  Build(8);
  Key("early", kfaNone, 0, 1);
  Key("late", kfaStop, 0, 6);
  animator.SetPosition(4);
  // Key frame 0 on frame 1 is behind position 4, so 100 percent becomes -256. Key frame 1 on frame
  // 6 is ahead, so -50 becomes 128: the position decides the direction, not the sign given.
  ASSERT_EQ(animator.ExecuteCommand(3, 0, 100), 1);
  EXPECT_EQ(animator.speed.raw, -256);
  ASSERT_EQ(animator.ExecuteCommand(3, 1, -50), 1);
  EXPECT_EQ(animator.speed.raw, 128);
  EXPECT_EQ(animator.commandTarget, 1);
  Play();
  animator.SetPosition(4);
  // At half speed the steps fall on 4, 4.5, 5, 5.5 and 6. The fifth reaches the target, whose stop
  // runs although actions are off, and the sixth changes nothing.
  Advance(6);
  EXPECT_EQ(animator.GetPlayState(), kfsStopped);
  EXPECT_EQ(sprite.frame.ToInt(), 6);
}

}  // namespace
