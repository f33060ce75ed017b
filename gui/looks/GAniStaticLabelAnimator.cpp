/*
 * Drives a label's sprite from a key-frame animation, with one stretch of key frames for each look
 * state. SetState jumps to the state's start label and marks the look as playing, Update steps the
 * animation, and OnKeyFrame clears the mark when an end label comes by, which is what IsFinished
 * reports. Load has to connect the sprite and the listener before any of this works.
 */
#include "gui/looks/GAniStaticLabelAnimator.h"

#include <new>

#include "base/data/GCfgTree.h"
#include "base/data/GXmlDataset.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"

namespace {
constexpr uint8_t kXmlStartValue = 219;

// The label each look state plays from; null: none.
const char* StartLabel(int state) {
  // Indexed by state: 3 gives "stDissabled", while 0, 6 or -1 gives null. The spelling has to
  // match the labels in the animation file.
  static const char* const kLabels[] = {nullptr,       "stAppear",  "stDisappear",
                                        "stDissabled", "stEnabled", "stNormal"};
  return state >= 1 && state <= 5 ? kLabels[state] : nullptr;
}
}  // namespace

void GAniStaticLabelAnimator::SetState(int state) {
  // While frozen, the request is dropped and not stored for later.
  if (frozen != 0) return;
  StoreState(state);
  if (state == 0) {
    animation.SetPlayState(kfsStopped);
    if (sprite != nullptr) sprite->visible = 0;
    return;
  }
  // A state without a label, such as 6, makes no jump: the animation plays on from where it
  // stands.
  if (const char* label = StartLabel(state)) animation.GoToKeyFrameByLabel(label);
  animation.SetPlayState(kfsPlaying);
  playing = 1;
  if (sprite != nullptr) look_frames::Show(*sprite, store, true);
}

void GAniStaticLabelAnimator::Update() { animation.Step(); }

void GAniStaticLabelAnimator::SetFrame(int16_t index) {
  GStStaticLabelAnimator::SetFrame(index);
  // The animation keeps its own base bitmap, so it has to be told as well as the base class.
  animation.SetBaseBitmap(index);
}

void GAniStaticLabelAnimator::OnKeyFrame(GKeyFrameAnimator* from, const GKeyFrame* keyFrame, int) {
  if (from != &animation || keyFrame == nullptr) return;
  for (const char* end : {"stDisappearEnd", "stNormalEnd", "stAppearEnd", "stDissabledEnd", "stEnabledEnd"}) {
    // An end label of any state counts, whichever state is playing. Only the mark is cleared; the
    // animation itself is not stopped here.
    if (keyFrame->LabelIs(end)) playing = 0;
  }
}

int GAniStaticLabelAnimator::Load(GBitmapStore* bitmaps, int16_t index, int speed) {
  const int pictured = SetImage(bitmaps, index, nullptr);
  sprite->drawMode = dmPlaneAlpha;
  animation.SetPlayState(kfsStopped);
  playing = 0;
  GXmlDataset file;
  // Returns 0 even when the bitmap was found; the animation is stopped by now, so the still
  // picture stays.
  if (xmlFile.IsEmpty() || file.Load(xmlFile.Narrow(), kXmlStartValue) == 0) return 0;
  const int loaded = animation.LoadFromDataset(&file);
  animation.SetSprite(sprite);
  animation.SetBaseBitmap(index);
  animation.SetSpeed(speed);
  animation.SetListener(this);
  // Hides the sprite until a state is set, unless the look is frozen.
  SetState(0);
  return pictured != 0 && loaded != 0 ? 1 : 0;
}

GCAnimator* GAniStaticLabelAnimator::Create(GCfgTree* node, GBaseApp* core, GBaseControl*) {
  auto* look = new (std::nothrow) GAniStaticLabelAnimator;
  if (look == nullptr) return nullptr;
  GBitmapStore* bitmaps = core != nullptr ? core->GetBitmapStore() : nullptr;
  const GWideString id(node->Get("ID", ""));
  look->SetName(id);
  look->SetXmlFile(GWideString(node->Get("XmlFile", "")));
  // The result is not checked: a look whose animation file fails to load is still returned. "ID"
  // serves both as its name and to find its bitmap.
  look->Load(bitmaps, static_cast<int16_t>(look_frames::Find(bitmaps, id)), node->GetI("Speed", 100));
  // The presence of "cpos_x" alone decides: with it, a missing "cpos_y" counts as 0 and "pos_x"
  // and "pos_y" are not read.
  if (node->HasValue("cpos_x")) {
    look->SetCenter(node->GetI("cpos_x", 0), node->GetI("cpos_y", 0));
  } else {
    look->SetPos(node->GetI("pos_x", 0), node->GetI("pos_y", 0));
  }
  return look;
}

namespace {
[[maybe_unused]] const int kRegistered = GControlFactory::Instance().RegisterCfgAnimator(
    "GAniStaticLabelAnimator", GAniStaticLabelAnimator::Create);
}  // namespace
