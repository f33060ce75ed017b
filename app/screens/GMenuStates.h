#pragma once
// The window states of the opening screens: the preloader, which loads the
// current profile and leads on to the main menu (or, before the first
// player exists, to the screen that asks for a name), and the main menu,
// which greets the player and starts the menu music.

#include <cstdint>

#include "app/online/GMultiplayerClient.h"
#include "game/field/GStopwatch.h"
#include "gui/dialog/GDialogNormalState.h"

class GBaseControl;
class GGameApp;

// What the preloader needs of its opening movie's look.
class GMovieLook {
 public:
  virtual ~GMovieLook() = default;
  virtual void SetMoviePhase(int phase) = 0;
  virtual int IsMovieFinished() = 0;
};

class GPreloaderWnd : public GDialogNormalState {
 public:
  // Without a movie look the preloader would wait for a key or a click;
  // it leads on by itself after this long instead (on purpose: the
  // preloader we ship has no opening movie, and a start should need no
  // input).
  static constexpr float kNoMovieMs = 1500.0f;

  int Enter() override;
  int OnLButtonDown(int x, int y) override;
  int OnKeyDown(int key) override;
  int Update() override;
  GString GetName() const override { return "GPreloaderWnd"; }
  void SetPhase(int n);
  int GetPhase() const { return phase; }

 private:
  GGameApp* App() const;
  int phase = 0;
  GBaseControl* logo = nullptr;
  GBaseControl* movie = nullptr;
  GBaseControl* presents = nullptr;
  GStopwatch clock;
};

// The menu listens to the lobby from its Enter until it goes. The command
// that opens the menu keeps an instance of its own that may outlive the
// dialog; an answer that finds the dialog gone unregisters that instance,
// and controls are looked up anew on each answer (a skin change rebuilds
// them).
class GGMenuWndNormalState : public GDialogNormalState, public GMultiplayerListener {
 public:
  ~GGMenuWndNormalState() override;
  int Enter() override;
  GString GetName() const override { return "GGMenuWndNormalState"; }
  // The lobby's answer: the number of players online.
  void OnCountPlayers(const GWideString& count) override;

 private:
  // The dialog when it is still open, else null.
  GDialog* LiveDialog() const;
  void StopListening();

  GBaseControl* online = nullptr;
  GGameApp* app = nullptr;
  GMultiplayerClient* client = nullptr;
};

// The application a dialog state works for: the game application behind
// the dialog's window, or null.
GGameApp* GameAppOf(GDialogState& state);
