// The full-screen state of one window, stage by stage: each row drives a
// new state through what the program wants and what the window system
// says, over time, and checks where it ends and what the last step asked
// the caller to do.
#include "host/window/FullScreenState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::FullScreenAction;
using host::FullScreenActions;
using host::FullScreenFacts;
using host::FullScreenStage;

// The window as the window system tells of it.
constexpr FullScreenFacts kBare{false, false, true, false, false, false};        // no manager, shown
// The six flags, read across these constants, run in this order: a manager is there, it tells of
// full screen, the window is shown, it is iconic, full screen is listed, the window covers the
// monitor. They are set by position, so a change of the struct's order changes the meaning of each
// constant here.
constexpr FullScreenFacts kWindowed{true, true, true, false, false, false};      // a manager's, shown
constexpr FullScreenFacts kFull{true, true, true, false, true, true};            // held full screen
constexpr FullScreenFacts kMinimisedFull{true, true, false, true, true, false};  // iconic, still listed
// Differs from kMinimisedFull in the fifth flag alone. The rows expect no new request at this
// point; that comes with the next kWindowed, when the window is shown again.
constexpr FullScreenFacts kMinimised{true, true, false, true, false, false};     // iconic, dropped
constexpr FullScreenFacts kQuiet{true, false, true, false, false, false};        // a manager that says nothing of full screen
// Full screen is not listed here, so covering the monitor is the one sign that the request was
// carried out.
constexpr FullScreenFacts kQuietCovering{true, false, true, false, false, true};
// Neither shown nor iconic: a request may be made in this condition, but the wait for the manager
// does not run yet.
constexpr FullScreenFacts kHidden{true, true, false, false, false, false};       // not mapped yet

// One call on the state. kNote becomes Note(); the other two become Want() with true or false. The
// facts go with every call, so a wish is judged by the window as it is at that moment.
struct Step {
  enum What { kWantFull, kWantWindowed, kNote } what;
  FullScreenFacts facts;
  // A point on the row's own clock, not a delay after the step before: steps at 200 and 5200 lie
  // 5000 ms apart.
  uint64_t at_ms;
};

struct Row {
  const char* name;
  std::vector<Step> steps;
  FullScreenStage stage;
  // What the last step alone returned. Requests from earlier steps are not compared, so checking
  // one takes a row that ends there. An empty list means the last step must ask nothing.
  FullScreenActions last_actions;
};

// The action's value is the index into kNames, so the names must keep the enum's order and cover
// each value. The order of the list stays in the text: {faUncover, faPlaceWindowed} gives "Uncover
// PlaceWindowed ", and the reverse would not match.
std::string Names(const FullScreenActions& actions) {
  static const char* const kNames[] = {"AskFull", "AskWindowed", "Cover", "Uncover", "PlaceWindowed"};
  std::string text;
  for (FullScreenAction a : actions) text += std::string(kNames[a]) + " ";
  return text;
}

using S = Step;
using host::faAskFull;
using host::faAskWindowed;
using host::faCover;
using host::faPlaceWindowed;
using host::faUncover;

// A name starting with "..." carries on from the rows above it. Pairs of rows pin the limits from
// both sides: a quiet manager is still awaited at 999 ms and given up at 1000. Leaving has a wait
// of its own, counted from its request: asked at 200, it ends at 5200.
const Row kRows[] = {
    {"no manager: the program covers the monitor", {{S::kWantFull, kBare, 0}}, host::fsCovering, {faCover}},
    {"a manager is asked", {{S::kWantFull, kWindowed, 0}}, host::fsAsking, {faAskFull}},
    {"the manager carries it out",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 300}},
     host::fsHeld,
     {}},
    {"one that lists no states covers the monitor: held",
     {{S::kWantFull, kQuiet, 0}, {S::kNote, kQuietCovering, 300}},
     host::fsHeld,
     {}},
    {"a quiet manager is waited for a moment",
     {{S::kWantFull, kQuiet, 0}, {S::kNote, kQuiet, 999}},
     host::fsAsking,
     {}},
    {"... and no longer",
     {{S::kWantFull, kQuiet, 0}, {S::kNote, kQuiet, 1000}},
     host::fsCovering,
     {faCover}},
    {"one that says it takes requests is waited for five seconds",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kWindowed, 4999}},
     host::fsAsking,
     {}},
    {"... and no longer",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kWindowed, 5000}},
     host::fsCovering,
     {faCover}},
    {"the wait starts when the window is shown",
     {{S::kWantFull, kHidden, 0}, {S::kNote, kHidden, 9000}, {S::kNote, kWindowed, 10000},
      {S::kNote, kWindowed, 14999}},
     host::fsAsking,
     {}},
    {"the manager gone while asked",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kBare, 100}},
     host::fsCovering,
     {faCover}},
    {"leaving is asked of the manager",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kWantWindowed, kFull, 200}},
     host::fsLeaving,
     {faAskWindowed}},
    {"... and done when it carried it out",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kWantWindowed, kFull, 200},
      {S::kNote, kWindowed, 300}},
     host::fsWindowed,
     {faUncover, faPlaceWindowed}},
    {"... or when the manager is late",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kWantWindowed, kFull, 200},
      {S::kNote, kFull, 5200}},
     host::fsWindowed,
     {faUncover, faPlaceWindowed}},
    {"full screen wanted again while leaving, before the manager left it",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kWantWindowed, kFull, 200},
      {S::kWantFull, kFull, 250}},
     host::fsHeld,
     {faAskFull}},
    {"... after",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kWantWindowed, kFull, 200},
      {S::kWantFull, kWindowed, 250}},
     host::fsAsking,
     {faAskFull}},
    {"windowed wanted while minimised: kept with the manager",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kNote, kMinimisedFull, 200},
      {S::kWantWindowed, kMinimisedFull, 300}},
     host::fsKept,
     {}},
    {"... and left once shown again",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kNote, kMinimisedFull, 200},
      {S::kWantWindowed, kMinimisedFull, 300}, {S::kNote, kFull, 400}},
     host::fsLeaving,
     {faAskWindowed}},
    {"... or held again when wanted before",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kNote, kMinimisedFull, 200},
      {S::kWantWindowed, kMinimisedFull, 300}, {S::kWantFull, kMinimisedFull, 400}},
     host::fsHeld,
     {}},
    {"a manager that dropped it on a restore is asked again",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kNote, kMinimised, 200},
      {S::kNote, kWindowed, 300}},
     host::fsAsking,
     {faAskWindowed, faAskFull}},
    {"... but not while the window is minimised",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kFull, 100}, {S::kNote, kMinimised, 200}},
     host::fsHeld,
     {}},
    {"a late manager takes over a covered monitor",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kWindowed, 5000}, {S::kNote, kFull, 7000}},
     host::fsHeld,
     {}},
    {"covering left under a manager",
     {{S::kWantFull, kWindowed, 0}, {S::kNote, kWindowed, 5000}, {S::kWantWindowed, kWindowed, 6000}},
     host::fsWindowed,
     {faAskWindowed, faUncover, faPlaceWindowed}},
    {"covering left without one",
     {{S::kWantFull, kBare, 0}, {S::kWantWindowed, kBare, 100}},
     host::fsWindowed,
     {faUncover, faPlaceWindowed}},
};

TEST(FullScreenStateTest, EachStageMovesOnAsTheProgramAndTheWindowSystemSay) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    // A new state for each row, so no stage or running wait carries over from the row before.
    host::FullScreenState state;
    FullScreenActions actions;
    for (const Step& step : row.steps) {
      // Each call replaces the actions of the one before, which leaves those of the last step for
      // the comparison below.
      if (step.what == Step::kNote)
        actions = state.Note(step.facts, step.at_ms);
      else
        actions = state.Want(step.what == Step::kWantFull, step.facts, step.at_ms);
    }
    // Compared by name, so that a failure prints the stages as words.
    EXPECT_STREQ(host::StageName(state.Stage()), host::StageName(row.stage));
    EXPECT_EQ(Names(actions), Names(row.last_actions));
  }
}

TEST(FullScreenStateTest, TheDeadlineStandsOnlyWhileTheManagerIsAwaitedAndTheWindowShown) {
  host::FullScreenState state;
  state.Want(true, kHidden, 0);
  // Zero stands for no deadline. Full screen is wanted already, but a hidden window does not start
  // the wait.
  EXPECT_EQ(state.Deadline(), 0u);
  state.Note(kWindowed, 2000);
  // Counted from 2000, when the window was first noted as shown, not from the wish at 0.
  EXPECT_EQ(state.Deadline(), 2000u + host::FullScreenState::kSlowManagerMs);
  state.Note(kMinimised, 3000);
  // Minimising during the wait takes the deadline away, though the manager has not answered yet.
  EXPECT_EQ(state.Deadline(), 0u);
  state.Note(kFull, 4000);
  EXPECT_EQ(state.Deadline(), 0u);  // held: nothing awaited
}

}  // namespace
