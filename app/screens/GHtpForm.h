#pragma once
// The how-to-play screen ("how_to_play.xml"): a self-running demonstration.
// A field replays the recorded game "htp.dat" while four pages of text follow
// one another: the field's score reports turn pages 1 to 3, a cursor picture
// jumps to where each recorded shot is aimed and a mouse picture shows the
// click, a second cursor circles the shot gauge on page 3, and page 4 fades
// the screensaver picture in and out before the demonstration starts again.
// Without "htp.dat" the field has nothing to play and page 1 stays.

#include <cstdint>
#include <memory>

#include "app/looks/GTextIndicator.h"
#include "base/text/GWideString.h"
#include "game/field/GField.h"
#include "game/field/GFieldListener.h"
#include "game/field/GShotLog.h"
#include "game/balls/GSpritePool.h"
#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialog.h"

class GBaseControl;
class GGameApp;
class GGameConfig;

// A page text with the score that unlocks the screensaver: the first "%d"
// becomes the score in decimal, every other character stays as it is, and
// the result holds at most kMaxPageText units.
GWideString FormatPageText(const GWideString& text, int score);

// Moves a control's look around an ellipse, one step a frame, fading in when
// asked, then out again once it has gone round at full opacity.
class GHtpOrbitCursor {
 public:
  GHtpOrbitCursor(GBaseControl* moved, int16_t cx, int16_t cy, int16_t rx, int16_t ry, double step);
  void Update();
  // 1 fades in; 0 fades out (or stays out).
  void SetFading(int flag) { fading = flag; }
  int GetAlpha() const { return alpha; }
  int16_t CentreX() const { return centreX; }
  int16_t CentreY() const { return centreY; }
  int16_t RadiusX() const { return radiusX; }
  int16_t RadiusY() const { return radiusY; }

 private:
  GBaseControl* control;
  int16_t centreX;
  int16_t centreY;
  int16_t radiusX;
  int16_t radiusY;
  double angleStep;
  double angle = 0;
  double fadeMark = 0;
  uint8_t alpha = 0;
  int fading = 0;
};

class GHtpForm : public GDialog, public GFieldListener {
 public:
  static constexpr int kMaxPageText = 199;
  static constexpr int kPageFrames = 200;
  static constexpr int kPressFrames = 15;
  enum Phase { kFadingIn = 6, kHolding = 7, kFadingOut = 8 };

  GHtpForm();
  ~GHtpForm() override;

  // Opens the dialog and sets the demonstration up; 0 when the dialog
  // cannot be opened.
  int Open(GGameApp* owner);
  // Loads the recorded game and starts at page 1.
  void StartDemo();
  void RestartDemo();
  void SetPage(int n);
  void ShowPage(int n);
  void MoveCursor(int x, int y);

  int Update() override;
  // Esc closes the screen as its Close button does.
  int OnKeyDown(int key) override;
  int OnControlEvent(GBaseControl* control) override;
  int AttachToLayer() override;
  int DetachFromLayer() override;

  void OnShotsLeftChanged(int16_t shotsLeft) override;
  void OnShotsPerLineChanged(int16_t) override {}
  void OnLevelChanged(int32_t) override {}
  void OnScoreChanged(int32_t score) override;
  void OnLevelComplete(int32_t) override {}
  void OnLevelFailed() override {}
  void OnLevelStarted() override {}
  void OnReplayShotReady(GShotRecord* record) override;

  int GetPage() const { return page; }
  int GetPhase() const { return phase; }
  int GetPageCountdown() const { return pageCountdown; }
  int GetReportCount() const { return reportCount; }
  GField& GetField() { return field; }
  GShotLog& GetLog() { return log; }
  const GHtpOrbitCursor* GetOrbitCursor() const { return orbit.get(); }
  // The screensaver picture's fade, shared by every how-to-play screen of
  // the run: reopening the screen on page 4 goes on from where it stopped.
  static uint8_t GetSharedFade() { return sharedFade; }
  static void SetSharedFade(uint8_t value) { sharedFade = value; }

 private:
  GBaseControl* Find(const char* name) const;
  void CreateOrbitCursor();
  void RaiseAboveField(GBaseControl* control);
  void StepPressFlash();
  void StepLastPage();

  static uint8_t sharedFade;

  GGameConfig* config = nullptr;
  GField field;
  GShotLog log;
  GSpritePool pool;
  GGameApp* app = nullptr;
  GTextIndicator indicator;
  GBaseControl* pageText = nullptr;
  GBaseControl* screenSaver = nullptr;
  GBaseControl* replayCursor = nullptr;
  GBaseControl* mousePressed = nullptr;
  GBaseControl* mouse = nullptr;
  std::unique_ptr<GHtpOrbitCursor> orbit;
  int page = 0;
  int phase = kFadingIn;
  int pageCountdown = 0;
  uint8_t reportCount = 0;
  int pressFlash = 0;
};

// The how-to-play screen's close button: back to the game, or to the main
// menu when no game is open.
class GHTPWndControlListener : public GControlListener {
 public:
  void SetOwner(GBaseApp* core) override;
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;

 private:
  GGameApp* app = nullptr;
};
