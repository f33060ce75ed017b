/*
 * Runs the intro as a state machine: each Update takes one frame off the countdown and hands the
 * frame to the step of the current phase, while SetPhase chooses the phase and reloads that
 * countdown. The first Enter looks the controls up and covers the bar, and later ones only run the
 * base Enter and hide the two bars. The reveal changes a bitmap that belongs to the store, so the
 * mask works from a private copy of its plane. Close is reached only from kClosing, once the mask
 * is complete and the countdown is used up.
 */
#include "app/screens/GIntroDialog.h"

#include <algorithm>
#include <cstring>

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "app/screens/GMenuStates.h"
#include "app/looks/G_SLBlymalo.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStateFactory.h"

namespace {

const int kRegistered = RegisterDialogState<GIntroDialog>("GIntroDialog");

constexpr uint8_t kTransparent = 255;
// Where cleared decorations are put: off the screen.
constexpr int kAwayX = -1000;
constexpr int kAwayY = -100;

void Hide(GBaseControl* control) {
  if (control != nullptr) control->Hide();
}

void PutAway(GBaseControl* control) {
  if (GSprite* sprite = LookSprite(control))
    sprite->SetPosition(GFixed::FromInt(kAwayX), GFixed::FromInt(kAwayY));
}

// Null for a missing control as well as for one whose look is of another kind, so callers need a
// single test.
G_SLBlymalo* PulseOf(GBaseControl* control) {
  return control != nullptr ? dynamic_cast<G_SLBlymalo*>(control->GetAnimator()) : nullptr;
}

}  // namespace

// --- progress mask ---

GIntroProgressMask::~GIntroProgressMask() {
  // The image is the store's, so its plane must not stay altered after the intro. If SetImage took
  // nothing, nothing is written back.
  if (image != nullptr && image->GetPlane() != nullptr && saved != nullptr)
    std::memcpy(image->GetPlane(), saved.get(), static_cast<size_t>(length));
}

// The copy must be taken before the first Apply, which overwrites the live plane. It holds one
// byte a pixel, row after row.
void GIntroProgressMask::SetImage(GImage* target) {
  if (target == nullptr || target->GetPlane() == nullptr) return;
  image = target;
  length = image->width * image->height;
  saved.reset(new uint8_t[static_cast<size_t>(length)]);
  std::memcpy(saved.get(), image->GetPlane(), static_cast<size_t>(length));
}

void GIntroProgressMask::Apply(int k) {
  // The step is stored before the image is tested, so a mask without an image still becomes
  // complete and the intro can still end.
  current = static_cast<int16_t>(k < 0 ? 0 : std::min(k, static_cast<int>(steps)));
  if (image == nullptr) return;
  const int width = image->width;
  // Working in tenths of a column loses less to integer division. With a width of 200 and 30 steps
  // a step is 66 tenths, so step 15 shows 66 * 15 / 10 = 99 columns and step 29 shows 191; whole
  // columns (6 a step) would reach only 174.
  columns = current < steps ? ((width * 10 / steps) * current) / 10 : width - 1;
  columns = std::min(columns, width - 1);
  uint8_t* plane = image->GetPlane();
  for (int row = 0; row < image->height; ++row) {
    for (int col = 0; col < width; ++col) {
      const int at = row * width + col;
      // Reads from the copy, never from the plane, so a step can be applied again or a lower one
      // can follow a higher one.
      plane[at] = col < columns ? saved[at] : kTransparent;
    }
  }
}

// --- the state ---

GBaseApp* GIntroDialog::Core() const { return data != nullptr ? data->core : nullptr; }

GBaseControl* GIntroDialog::Find(const char* name) const {
  return data != nullptr ? data->FindControl(name) : nullptr;
}

// The reveal is given 120 frames and the other phases 60, but RevealStep does not look at the
// countdown: it ends when the mask is complete.
void GIntroDialog::SetPhase(int n) {
  phase = n;
  countdown = static_cast<int16_t>(n == kReveal ? 2 * duration : duration);
}

int GIntroDialog::Enter() {
  (void)kRegistered;
  if (entered != 0) {
    const int result = GDialogNormalState::Enter();
    Hide(progressBar);
    Hide(bgProgressBar);
    return result;
  }
  FirstEnter();
  return 1;
}

void GIntroDialog::FirstEnter() {
  movie = Find("Flash_movie");
  if (movie != nullptr) {
    movie->Hide();
    if (auto* look = dynamic_cast<GMovieLook*>(movie->GetAnimator())) look->SetMoviePhase(6);
  }
  entered = 1;
  GBaseApp* core = Core();
  GBitmapStore* store = core != nullptr ? core->GetBitmapStore() : nullptr;
  const int bar = store != nullptr ? store->FindByName("INTRO_PROGRESS_BAR", 0, -1) : -1;
  zavuRaziv = Find("ZavuRaziv");
  progressBar = Find("progressbar");
  if (bar >= 0 && progressBar != nullptr) {
    mask.SetImage(store->GetImage(bar));
    mask.Apply(0);
    RepaintBar();
  }
  bgProgressBar = Find("bgProgressBar");
  bgBubble = Find("bgBubble");
  bgShooter = Find("bgShooter");
  SetLookAlpha(bgBubble, 0);
  SetLookAlpha(bgShooter, 0);
  backgroundMain = Find("BackgrndMain");
  Hide(backgroundMain);
  SetPhase(kMovie);
}

void GIntroDialog::RepaintBar() { MarkForRedraw(progressBar); }

// A click jumps to the end: the mask is completed in one go and the countdown is spent. The
// countdown has to be set after SetPhase, which would reload it with 60.
int GIntroDialog::OnLButtonDown(int x, int y) {
  SetPhase(kClosing);
  mask.Apply(mask.GetSteps());
  RepaintBar();
  countdown = -1;
  return GDialogNormalState::OnLButtonDown(x, y);
}

int GIntroDialog::Update() {
  // Counting stops at 0, but a negative value set by a click goes on falling, which is why
  // kClosing tests for <= 0 and not for == 0.
  if (countdown != 0) --countdown;
  switch (phase) {
    case kMovie:
      MovieStep();
      break;
    case kFade:
      FadeStep();
      break;
    case kReveal:
      RevealStep();
      break;
    case kClosing:
      if (mask.IsComplete() && countdown <= 0) Close();
      break;
    default:
      break;
  }
  return GDialogNormalState::Update();
}

// The end of the movie, or no movie at all, leads into the fade, so the
// intro goes on to its end by itself.
void GIntroDialog::MovieStep() {
  auto* look = movie != nullptr ? dynamic_cast<GMovieLook*>(movie->GetAnimator()) : nullptr;
  if (look == nullptr || look->IsMovieFinished() != 0) SetPhase(kFade);
}

void GIntroDialog::FadeStep() {
  // Alpha rises as the countdown falls: the first fade frame has countdown 59 and gives 1 * 255 /
  // 60 = 4, countdown 30 gives 127, and 0 gives the full 255.
  SetLookAlpha(bgShooter, (duration - countdown) * 255 / duration);
  if (countdown == 0) SetPhase(kReveal);
}

void GIntroDialog::RevealStep() {
  // One step a frame, so the bar is uncovered in 30 frames. The frame after that starts the pulse
  // and the closing phase, which holds the picture for another 60.
  if (!mask.IsComplete()) {
    mask.Apply(mask.GetCurrent() + 1);
    RepaintBar();
    return;
  }
  if (zavuRaziv != nullptr) {
    Hide(progressBar);
    if (G_SLBlymalo* pulse = PulseOf(zavuRaziv)) pulse->SetPhase(G_SLBlymalo::kGrowing);
  }
  SetPhase(kClosing);
}

// The intro closes itself (when its dialog has a name to close it by), so
// an intro opened again does not leave the last one under the next screen.
void GIntroDialog::Close() {
  Hide(progressBar);
  PutAway(progressBar);
  Hide(bgProgressBar);
  Hide(bgShooter);
  Hide(bgBubble);
  if (G_SLBlymalo* pulse = PulseOf(zavuRaziv)) pulse->SetPhase(G_SLBlymalo::kHidden);
  PutAway(zavuRaziv);
  // Set directly, as no countdown is needed any more. Update has no step for kDone, so it does not
  // come back here on the next frame.
  phase = kDone;
  GBaseApp* core = Core();
  if (core == nullptr) return;
  if (dialog != nullptr && !dialog->GetName().IsEmpty())
    core->RunCommand("cmCloseDialog", dialog->GetName().Narrow());
  GGameApp* app = GameAppOf(*this);
  if (app != nullptr && !app->GetProfileStore().GetDefaultName().IsEmpty()) {
    core->RunCommand("cmShowMainMenu", "main_menu.xml");
  } else {
    core->RunCommand("cmShowDialog", "bg_wnd.xml");
    core->RunCommand("cmShowDialog", "enter_first_player.xml");
  }
}
