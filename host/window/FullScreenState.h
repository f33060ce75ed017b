#pragma once
// One window's full screen as a state of its own: what the program wants,
// what it has asked of the window manager, and what the window system says
// has come of it. The states and what moves them are tabled in
// FullScreenState.cpp. The class decides only; its caller
// (WindowFullScreen.cpp) reads the window system into `FullScreenFacts`,
// passes each change in, and carries out the actions it gets back, in
// order. Nothing here waits: a manager that is late is given until a
// deadline, which the main loop checks (`Note` with the time) while it goes
// on drawing.

#include <cstdint>
#include <vector>

namespace host {

enum FullScreenStage {
  fsWindowed,  // not full screen: the window at its windowed place, framed as its style asks
  fsAsking,    // full screen asked of the window manager, not carried out yet
  fsHeld,      // the manager holds the window full screen over its monitor
  fsCovering,  // the program covers the monitor itself, frameless (no manager did)
  fsKept,      // windowed is wanted while the manager keeps the window minimised full screen
  fsLeaving,   // the end of full screen asked of the manager, not carried out yet
};

// What the window system says of the window now.
struct FullScreenFacts {
  bool managed = false;     // a window manager looks after the window's screen
  bool advertised = false;  // ... and says it carries full-screen requests out
  bool shown = false;       // mapped, not minimised: the player can see it
  bool iconic = false;      // the manager keeps it minimised
  bool listed = false;      // the manager lists full screen in the window's state
  bool covers = false;      // the window covers its monitor
};

// What the caller carries out, in the order given.
enum FullScreenAction {
  faAskFull,        // ask the manager for full screen (a window not shown yet maps with it)
  faAskWindowed,    // ask the manager to end full screen
  faCover,          // take the frame off and cover the monitor, above the other windows
  faUncover,        // give the window the frame its style asks for again
  faPlaceWindowed,  // put the window at its windowed place and size
};
using FullScreenActions = std::vector<FullScreenAction>;

class FullScreenState {
 public:
  // How long a shown window waits for its manager: one that does not say
  // it takes full-screen requests places a window within a moment or
  // never; one that says so may be seconds late on a busy machine.
  static constexpr uint64_t kManagerMomentMs = 1000;
  static constexpr uint64_t kSlowManagerMs = 5000;

  FullScreenStage Stage() const { return stage_; }
  // Whether the program has the window full screen (asked, held or
  // covering): what it last wanted.
  bool Wanted() const { return stage_ == fsAsking || stage_ == fsHeld || stage_ == fsCovering; }
  // When the manager stops being waited for (0: nothing is awaited, or
  // the window is not shown).
  uint64_t Deadline() const { return deadline_; }

  // The program wants the window full screen, or not.
  FullScreenActions Want(bool full, const FullScreenFacts& facts, uint64_t now_ms);
  // The window system told something of the window, or time passed.
  FullScreenActions Note(const FullScreenFacts& facts, uint64_t now_ms);

 private:
  // The one place the stage changes.
  void Enter(FullScreenStage stage, const FullScreenFacts& facts, uint64_t now_ms);
  // One step the facts and the time call for; false when none does.
  bool Step(const FullScreenFacts& facts, uint64_t now_ms, FullScreenActions* actions);
  // Starts the wait for the manager once the window is shown, and stops it
  // while it is not.
  void KeepDeadline(const FullScreenFacts& facts, uint64_t now_ms);

  FullScreenStage stage_ = fsWindowed;
  uint64_t deadline_ = 0;
};

const char* StageName(FullScreenStage stage);

}  // namespace host
