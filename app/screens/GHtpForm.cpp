/*
 * Plays a recorded demonstration on a field of its own while four pages of help text follow it.
 * StartDemo loads the log and starts the replay; counted score reports turn pages 1 to 3, and page
 * 4 stops the field and fades a screensaver picture in and out before the demonstration restarts.
 * Update drives the countdown, cursor pictures, last page, field and orbiting cursor in that
 * order. The close button stops the field, and its listener closes the dialog.
 */
#include "app/screens/GHtpForm.h"

#include <cmath>
#include <string>

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "base/data/FileReading.h"
#include "base/data/GDataset.h"
#include "base/data/GDictionary.h"
#include "game/config/GGameConfig.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/dialog/GDialogData.h"
#include "host/window/w32keys.h"

namespace {

// A turn of 6.28 in steps of 0.09 takes about 70 updates.
constexpr double kOrbitStep = 0.09;
constexpr double kFullTurn = 6.28;
constexpr int kFadeStep = 5;
constexpr int kCursorOffset = 13;
// Where the replay cursor waits while the screensaver picture shows.
constexpr int kOffScreen = -100;

GWideString Lookup(GGameApp* app, const char* key) {
  return app != nullptr && app->GetDictionary() != nullptr ? app->GetDictionary()->Lookup(key)
                                                           : GWideString(key);
}

void MoveLook(GBaseControl* control, int x, int y) {
  if (control != nullptr && control->GetAnimator() != nullptr) control->GetAnimator()->SetPos(x, y);
}

}  // namespace

// One value for all forms, so it outlives a form, and the last page continues from whatever it
// holds.
uint8_t GHtpForm::sharedFade = 0;

GWideString FormatPageText(const GWideString& text, int score) {
  // The number is filled in before the cut, so the limit covers the finished text.
  GWideString out = FillIn(text, "%d", GWideString(score, 10));
  if (out.Length() > GHtpForm::kMaxPageText) out = out.SubString(0, GHtpForm::kMaxPageText);
  return out;
}

// ---- orbit cursor ----

GHtpOrbitCursor::GHtpOrbitCursor(GBaseControl* moved, int16_t cx, int16_t cy, int16_t rx, int16_t ry,
                                 double step)
    : control(moved), centreX(cx), centreY(cy), radiusX(rx), radiusY(ry), angleStep(step) {
  SetLookAlpha(control, 0);
}

void GHtpOrbitCursor::Update() {
  angle += angleStep;
  // With centre (100, 50) and radii 70 and 30, angle 0 gives (100, 80) and a quarter turn gives
  // (170, 50).
  MoveLook(control, static_cast<int>(centreX + radiusX * std::sin(angle)),
           static_cast<int>(centreY + radiusY * std::cos(angle)));
  // fadeMark follows the angle until alpha reaches 255, so the cursor stays fully visible for one
  // whole turn and then starts to fade by itself.
  if (alpha > 250 && angle - fadeMark > kFullTurn) fading = 0;
  if (fading == 0) {
    if (alpha > 0) alpha = static_cast<uint8_t>(alpha > kFadeStep ? alpha - kFadeStep : 0);
  } else if (alpha < 255) {
    // The sum is an int, so 253 + 5 is seen as 258 and held at 255 instead of wrapping round in
    // eight bits.
    alpha = static_cast<uint8_t>(alpha + kFadeStep > 255 ? 255 : alpha + kFadeStep);
    fadeMark = angle;
  }
  SetLookAlpha(control, alpha);
}

// ---- form ----

GHtpForm::GHtpForm() = default;

GHtpForm::~GHtpForm() { DetachFromLayer(); }

GBaseControl* GHtpForm::Find(const char* name) const {
  return const_cast<GHtpForm*>(this)->GetControlData()->FindControl(name);
}

int GHtpForm::Open(GGameApp* owner) {
  const int16_t counts[2] = {2000, 2000};
  pool.Create(2, counts);
  app = owner;
  if (owner == nullptr || GDialog::Open(owner, "how_to_play.xml") == 0) return 0;
  pageText = Find("lblHTPText");
  // No particles and no sounds: the demonstration plays silently.
  config = &app->GetConfig(2);
  field.Init(app->GetBitmapStore(), &pool, config, this, nullptr, nullptr, nullptr);
  indicator.Bind(Find("pbIndicator"), "0", "a");
  indicator.SetCellCount(5);
  indicator.SetValue(5);
  screenSaver = Find("lblScrSaver");
  SetLookAlpha(screenSaver, 0);
  SetLookAlpha(Find("lblCursor"), 0);
  CreateOrbitCursor();
  mouse = Find("lblMouse");
  mousePressed = Find("lblMouse_LB_Press");
  SetLookAlpha(mouse, 0);
  SetLookAlpha(mousePressed, 0);
  replayCursor = Find("lblCursor2");
  // Done after the field is set up, because being attached again is what lifts these looks above
  // its bubbles.
  for (GBaseControl* control : {replayCursor, mouse, mousePressed, screenSaver}) RaiseAboveField(control);
  return 1;
}

// The orbit goes round the gauge; the gauge look's own keys size it.
void GHtpForm::CreateOrbitCursor() {
  GBaseControl* gauge = Find("pbIndicator");
  GCAnimator* look = gauge != nullptr ? gauge->GetAnimator() : nullptr;
  // Without a gauge look there is no orbit, which is why its users test the pointer.
  if (look == nullptr) return;
  GDataset* node = look->GetCreationNode();
  const auto key = [node](const char* name, int fallback) {
    return node != nullptr ? node->GetAttributeInt(name, fallback) : fallback;
  };
  const GPoint16 at = look->GetPos();
  // Width and Height serve as radii, so the defaults 70 and 30 give an orbit 140 wide and 60 high.
  orbit = std::make_unique<GHtpOrbitCursor>(
      Find("lblCursor"), static_cast<int16_t>(at.x + key("EllipseOffsetX", 0)),
      static_cast<int16_t>(at.y + key("EllipseOffsetY", 0)), static_cast<int16_t>(key("Width", 70)),
      static_cast<int16_t>(key("Height", 30)), kOrbitStep);
}

void GHtpForm::RaiseAboveField(GBaseControl* control) {
  GCAnimator* look = control != nullptr ? control->GetAnimator() : nullptr;
  if (look == nullptr) return;
  look->DetachFromLayer(this);
  look->AttachToLayer(this);
}

void GHtpForm::StartDemo() {
  const std::string name = std::string(GBaseApp::kCommonSkin) + "\\htp.dat";
  char path[kBaseFolderSize];
  if (JoinBaseFolder(name.c_str(), path)) log.LoadFromFile(path);
  // The log and replay mode must be in place before RestartDemo puts the field into its start
  // state.
  field.SetShotLog(&log);
  field.SetReplay(1);
  RestartDemo();
  SetPage(1);
}

// Seed and log cursor go back to the same start for each run, because the recorded shots and the
// report counts in OnScoreChanged depend on an identical course.
void GHtpForm::RestartDemo() {
  field.SetSeed(0);
  log.cursor = 0;
  field.SetLevel(-1);
  field.ClearSavedState();
  field.SetState(fsFailed);
  field.SetState(fsSoloStart);
  if (GBaseControl* gauge = Find("pbIndicator")) gauge->Reset();
}

void GHtpForm::SetPage(int n) {
  page = n;
  // Each page starts its own countdown, which pages 3 and 4 wait for before they end.
  pageCountdown = kPageFrames;
  if (n >= 1 && n <= 4) ShowPage(n);
}

void GHtpForm::ShowPage(int n) {
  if (pageText == nullptr) return;
  const std::string key = "HTPText" + std::to_string(n);
  SetControlText(pageText, FormatPageText(Lookup(app, key.c_str()), app->GetOpenScreenSaverScore()));
  if (GBaseControl* number = Find("txtPage")) {
    GWideString text = Lookup(app, "txtPage");
    text.Append(GWideString(n, 10));
    SetControlText(number, text);
  }
}

void GHtpForm::MoveCursor(int x, int y) {
  // While this counts down, StepPressFlash leaves the looks alone, so the pressed mouse stays
  // visible for kPressFrames updates.
  pressFlash = kPressFrames;
  SetLookAlpha(mouse, 0);
  if (phase == kFadingIn && page != 4) SetLookAlpha(mousePressed, 255);
  MoveLook(replayCursor, x + kCursorOffset, y + kCursorOffset);
}

// ---- field reports ----

void GHtpForm::OnShotsLeftChanged(int16_t shotsLeft) { indicator.SetValue(shotsLeft); }

// Each page waits for one exact report; a report that comes when its
// condition is not met gets no second chance.
void GHtpForm::OnScoreChanged(int32_t score) {
  // Counted before the zero test, so reports of score 0 count too. The numbers 5, 7 and 11 belong
  // to the recording; another htp.dat would need its own.
  ++reportCount;
  if (score == 0) return;
  if (page == 1 && reportCount == 5) {
    SetPage(2);
  } else if (page == 2 && reportCount == 7) {
    SetPage(3);
    if (orbit) orbit->SetFading(1);
  } else if (page == 3 && reportCount == 11 && pageCountdown == 0) {
    // Cleared here for the next run, since RestartDemo does not do it.
    reportCount = 0;
    SetPage(4);
    if (orbit) orbit->SetFading(0);
    if (GBaseControl* gauge = Find("pbIndicator")) gauge->Hide();
    field.SetState(fsStopped);
    // Redrawn whole, so that the stopped field's bubbles leave no edges.
    MarkForRedraw(Find("Background"));
  }
}

void GHtpForm::OnReplayShotReady(GShotRecord* record) {
  if (record == nullptr || config == nullptr) return;
  const GFieldConstants& c = config->Constants();
  // Recorded positions are relative to the field and divided by its scale: field x 100, shot x 60
  // and scale 2 give column 130.
  MoveCursor((c.fieldX + GFixed::FromInt(record->x) / c.scale).ToInt(),
             (c.fieldY + GFixed::FromInt(record->y) / c.scale).ToInt());
}

// ---- frame ----

void GHtpForm::StepPressFlash() {
  if (pressFlash > 0) {
    --pressFlash;
    return;
  }
  SetLookAlpha(mouse, phase == kFadingIn && page != 4 ? 255 : 0);
  SetLookAlpha(mousePressed, 0);
}

// Fades the picture in, holds it and fades it out, one step per update. From 0 the fade takes 51
// updates of 5. The hold ends with the countdown begun by SetPage(4), so the time spent fading in
// counts towards it.
void GHtpForm::StepLastPage() {
  if (page != 4) return;
  if (phase == kFadingIn) {
    if (sharedFade < 255) {
      sharedFade = static_cast<uint8_t>(sharedFade + kFadeStep > 255 ? 255 : sharedFade + kFadeStep);
      SetLookAlpha(screenSaver, sharedFade);
    } else {
      phase = kHolding;
      MoveCursor(kOffScreen, kOffScreen);
    }
  } else if (phase == kHolding) {
    if (pageCountdown == 0) phase = kFadingOut;
  } else if (phase == kFadingOut) {
    if (sharedFade > 0) {
      sharedFade = static_cast<uint8_t>(sharedFade > kFadeStep ? sharedFade - kFadeStep : 0);
      SetLookAlpha(screenSaver, sharedFade);
    } else {
      // The page is still 4 during the restart, so score reports made by it cannot turn a page.
      RestartDemo();
      SetPage(1);
      phase = kFadingIn;
    }
  }
}

int GHtpForm::Update() {
  if (pageCountdown > 0) --pageCountdown;
  StepPressFlash();
  StepLastPage();
  field.Update();
  if (orbit) orbit->Update();
  return GDialog::Update();
}

int GHtpForm::OnKeyDown(int key) {
  // Escape acts as the close button; if the press returns 0, the key takes the dialog's usual way.
  if (key == VK_ESCAPE && Press(ControlNamed(GetControlData(), "btnClose")) != 0) return 1;
  return GDialog::OnKeyDown(key);
}

int GHtpForm::OnControlEvent(GBaseControl* control) {
  // The demonstration stops before the base class handles the event.
  if (control != nullptr && control->GetName() == "btnClose") field.SetState(fsStopped);
  return GDialog::OnControlEvent(control);
}

int GHtpForm::AttachToLayer() {
  const int result = GDialog::AttachToLayer();
  if (result == 0) return 0;
  pool.AddToLayer(this);
  return result;
}

int GHtpForm::DetachFromLayer() {
  pool.RemoveFromLayer(this);
  return GDialog::DetachFromLayer();
}

// ---- close button ----

void GHTPWndControlListener::SetOwner(GBaseApp* core) { app = dynamic_cast<GGameApp*>(core); }

int GHTPWndControlListener::OnControlEvent(GDialog*, GDialogData*, GBaseControl* control, GBaseControl*) {
  if (app == nullptr) return 0;
  if (control != nullptr && control->GetName() == "btnClose") {
    app->RunCommand("cmCloseTop", "");
    // With a game form present, closing leads back to that game; otherwise the main menu is shown.
    if (app->GetGameForm() == nullptr) app->RunCommand("cmShowMainMenu", "main_menu.xml");
  }
  return 1;
}
