#pragma once
// The intro screen's normal state. It plays the intro movie in "Flash_movie"
// and keeps the loading bar "progressbar" covered; when the movie has ended
// it fades in "bgShooter", reveals the bar's bitmap from left to right,
// pulses "ZavuRaziv", clears its decorations away and opens the next
// screen: the main menu when a default profile exists, otherwise the
// background and the screen that asks for the first player's name. A click
// ends it at the next frame.
//
// Phases: 1 movie, 2 fade, 0 reveal, 3 closing, 4 done.

#include <cstdint>
#include <memory>

#include "gui/dialog/GDialogNormalState.h"

class GBaseApp;
class GBaseControl;
class GImage;

// Reveals an image of the store column by column through its live
// transparency plane, so every sprite showing it shows the reveal. The
// image's own plane comes back when the mask goes.
class GIntroProgressMask {
 public:
  static constexpr int kSteps = 30;

  GIntroProgressMask() = default;
  ~GIntroProgressMask();
  GIntroProgressMask(const GIntroProgressMask&) = delete;
  GIntroProgressMask& operator=(const GIntroProgressMask&) = delete;

  // Keeps the image and a copy of its plane; an image without a plane is
  // not taken.
  void SetImage(GImage* target);
  // Step k (0 for a negative k, at most kSteps): the columns left of
  // ((width * 10 / steps) * k) / 10, or width - 1 once complete, get their
  // plane back; the rest become fully transparent.
  void Apply(int k);
  int GetCurrent() const { return current; }
  int GetSteps() const { return steps; }
  bool IsComplete() const { return current >= steps; }
  // The number of columns the last Apply showed.
  int VisibleColumns() const { return columns; }

 private:
  int16_t steps = kSteps;
  int16_t current = 0;
  GImage* image = nullptr;
  std::unique_ptr<uint8_t[]> saved;
  int length = 0;
  int columns = 0;
};

class GIntroDialog : public GDialogNormalState {
 public:
  static constexpr int16_t kDuration = 60;
  enum Phase { kReveal = 0, kMovie = 1, kFade = 2, kClosing = 3, kDone = 4 };

  int Enter() override;
  int OnLButtonDown(int x, int y) override;
  int OnKeyDown(int key) override { return GDialogNormalState::OnKeyDown(key); }
  int Update() override;
  GString GetName() const override { return "GIntroDialog"; }

  void SetPhase(int n);
  int GetPhase() const { return phase; }
  int GetCountdown() const { return countdown; }
  const GIntroProgressMask& GetMask() const { return mask; }

 private:
  GBaseControl* Find(const char* name) const;
  GBaseApp* Core() const;
  void FirstEnter();
  void MovieStep();
  void FadeStep();
  void RevealStep();
  void Close();
  void RepaintBar();

  int16_t duration = kDuration;
  int16_t countdown = kDuration;
  int phase = kMovie;
  GBaseControl* zavuRaziv = nullptr;
  GBaseControl* progressBar = nullptr;
  GBaseControl* bgProgressBar = nullptr;
  GBaseControl* backgroundMain = nullptr;
  GBaseControl* bgBubble = nullptr;
  GBaseControl* bgShooter = nullptr;
  GBaseControl* movie = nullptr;
  GIntroProgressMask mask;
  int entered = 0;
};
