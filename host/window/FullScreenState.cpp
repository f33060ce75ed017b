// A window's full screen, stage by stage. Want is the program's wish; the
// facts are what the window system says (FullScreenFacts); the deadline is
// 1 s after the window is shown, 5 s when the manager says it takes
// full-screen requests (kManagerMomentMs, kSlowManagerMs), and runs only
// while the window is shown.
//
//  stage      | what happens                          | actions                     | next
//  -----------+---------------------------------------+-----------------------------+-----------
//  Windowed   | full wanted, a manager                | AskFull                     | Asking
//  Windowed   | full wanted, no manager               | Cover                       | Covering
//  Asking     | it covers the monitor, listed full    | -                           | Held
//             | (or covering under a manager that     |                             |
//             | never lists states)                   |                             |
//  Asking     | the deadline passed, or the manager   | Cover                       | Covering
//             | is gone                               |                             |
//  Asking     | windowed wanted                       | AskWindowed                 | Leaving
//  Held       | windowed wanted, minimised            | -                           | Kept
//  Held       | windowed wanted, not minimised        | AskWindowed                 | Leaving
//  Held       | shown, neither listed nor covering:   | AskWindowed, AskFull        | Asking
//             | the manager dropped it (a restore)    |                             |
//  Covering   | windowed wanted                       | AskWindowed (a manager),    | Windowed
//             |                                       | Uncover, PlaceWindowed      |
//  Covering   | a late manager carried the request    | -                           | Held
//             | out: listed full                      |                             |
//  Kept       | full wanted                           | -                           | Held
//  Kept       | shown again                           | AskWindowed                 | Leaving
//  Leaving    | neither listed nor covering           | Uncover, PlaceWindowed      | Windowed
//  Leaving    | the deadline passed                   | Uncover, PlaceWindowed      | Windowed
//  Leaving    | full wanted                           | AskFull                     | Asking
//
// Kept exists because a minimised window's full screen is best left to its
// manager: it brings the window back as it was, and the program mostly
// wants it full screen again by then (a switch away and back). A request to
// leave full screen is carried out once the window is shown again.
// A request stays with the manager while the program covers the monitor
// itself: one that catches up only makes the window its own full screen.

#include "host/window/FullScreenState.h"

namespace host {

FullScreenActions FullScreenState::Want(bool full, const FullScreenFacts& facts, uint64_t now_ms) {
  FullScreenActions actions;
  if (full && !Wanted()) {
    if (stage_ == fsKept) {
      Enter(fsHeld, facts, now_ms);
    } else if (!facts.managed) {
      actions.push_back(faCover);
      Enter(fsCovering, facts, now_ms);
    } else {
      actions.push_back(faAskFull);
      Enter(fsAsking, facts, now_ms);
    }
  } else if (!full && Wanted()) {
    if (stage_ == fsCovering) {
      if (facts.managed) actions.push_back(faAskWindowed);
      actions.push_back(faUncover);
      actions.push_back(faPlaceWindowed);
      Enter(fsWindowed, facts, now_ms);
    } else if (stage_ == fsHeld && facts.iconic) {
      Enter(fsKept, facts, now_ms);
    } else {
      actions.push_back(faAskWindowed);
      Enter(fsLeaving, facts, now_ms);
    }
  }
  FullScreenActions more = Note(facts, now_ms);
  actions.insert(actions.end(), more.begin(), more.end());
  return actions;
}

FullScreenActions FullScreenState::Note(const FullScreenFacts& facts, uint64_t now_ms) {
  FullScreenActions actions;
  // Each step leaves a stage that the same facts do not move again, but
  // for at most one more: the bound only guards against a mistake here.
  for (int steps = 0; steps < 4 && Step(facts, now_ms, &actions); ++steps) {
  }
  return actions;
}

bool FullScreenState::Step(const FullScreenFacts& facts, uint64_t now_ms, FullScreenActions* actions) {
  KeepDeadline(facts, now_ms);
  const bool late = deadline_ != 0 && now_ms >= deadline_;
  switch (stage_) {
    case fsAsking:
      if (facts.covers && (facts.listed || !facts.advertised)) {
        Enter(fsHeld, facts, now_ms);
        return true;
      }
      if (late || !facts.managed) {
        actions->push_back(faCover);
        Enter(fsCovering, facts, now_ms);
        return true;
      }
      return false;
    case fsHeld:
      if (!facts.shown || facts.listed || facts.covers) return false;
      actions->push_back(faAskWindowed);
      actions->push_back(faAskFull);
      Enter(fsAsking, facts, now_ms);
      return true;
    case fsCovering:
      if (!facts.managed || !facts.listed || !facts.covers) return false;
      Enter(fsHeld, facts, now_ms);
      return true;
    case fsKept:
      if (!facts.shown) return false;
      actions->push_back(faAskWindowed);
      Enter(fsLeaving, facts, now_ms);
      return true;
    case fsLeaving:
      if ((facts.listed || facts.covers) && !late) return false;
      actions->push_back(faUncover);
      actions->push_back(faPlaceWindowed);
      Enter(fsWindowed, facts, now_ms);
      return true;
    case fsWindowed:
      return false;
  }
  return false;
}

void FullScreenState::Enter(FullScreenStage stage, const FullScreenFacts& facts, uint64_t now_ms) {
  stage_ = stage;
  deadline_ = 0;
  KeepDeadline(facts, now_ms);
}

void FullScreenState::KeepDeadline(const FullScreenFacts& facts, uint64_t now_ms) {
  const bool awaits_manager = stage_ == fsAsking || stage_ == fsLeaving;
  if (!awaits_manager || !facts.shown) {
    deadline_ = 0;
  } else if (deadline_ == 0) {
    deadline_ = now_ms + (facts.advertised ? kSlowManagerMs : kManagerMomentMs);
  }
}

const char* StageName(FullScreenStage stage) {
  switch (stage) {
    case fsWindowed:
      return "windowed";
    case fsAsking:
      return "asking";
    case fsHeld:
      return "held";
    case fsCovering:
      return "covering";
    case fsKept:
      return "kept";
    case fsLeaving:
      return "leaving";
  }
  return "?";
}

}  // namespace host
