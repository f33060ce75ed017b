/*
 * Keeps the visible and enabled flags of controls that only show a picture, and turns their
 * changes into look states. Load does the construction that both Create functions share, and the
 * registrations at the end make the two types known to the control factory by name.
 */
#include "gui/controls/GStaticLabel.h"

#include <new>

#include "base/data/GDataset.h"
#include "gui/core/GCAnimator.h"
#include "gui/core/GControlFactory.h"

void GStaticLabel::Update() {
  if (animator != nullptr) animator->Update();
}

void GStaticLabel::Reset() {
  if (enabled == 0) SetEnabled(1);
  if (visible == 0) SetVisible(1);
}

int GStaticLabel::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", name);
  return 1;
}

void GStaticLabel::SetVisible(int flag) {
  // No test for an unchanged flag here, unlike SetEnabled: each call sends the look state again.
  visible = flag;
  SetLookState(flag != 0 ? 1 : 2);
}

void GStaticLabel::SetEnabled(int flag) {
  if (flag == enabled) return;
  enabled = flag;
  SetLookState(flag != 0 ? 4 : 3);
}

namespace {
// Null when memory runs out, which both callers hand on; without an "Animator" child no look class
// is set here.
template <class Control>
Control* Load(GDataset* node) {
  auto* control = new (std::nothrow) Control;
  if (control == nullptr) return nullptr;
  control->SetCreationNode(node);
  if (GDataset* look = node->Child("Animator")) {
    control->SetAnimatorClass(look->GetAttributeString("Class", "").Narrow());
  }
  control->SetName(node->GetAttributeString("Name", ""));
  return control;
}
}  // namespace

GBaseControl* GStaticLabel::Create(GDataset* node, GBaseApp*) {
  GStaticLabel* label = Load<GStaticLabel>(node);
  if (label != nullptr) label->SetGroup(node->GetAttributeInt("Group", 0));
  return label;
}

GBaseControl* GBackground::Create(GDataset* node, GBaseApp*) { return Load<GBackground>(node); }

namespace {
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("STATIC LABEL", "GStStaticLabelAnimator",
                                                GStaticLabel::Create),
    GControlFactory::Instance().RegisterControl("BACKGROUND", "GStBackgroundAnimator", GBackground::Create),
};
}  // namespace
