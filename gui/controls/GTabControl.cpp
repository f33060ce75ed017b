/*
 * Shows one of several child pages, chosen by the item index of a radio group among the same
 * children. A click reaches OnControlEvent, which copies a changed item index into tabIndex and
 * calls Reset to swap the pages. TabFocusList stands in as the group's focus list to treat a move
 * from a page to the tab buttons differently; SetTabButtons tells both objects where the buttons
 * are.
 */
#include "gui/controls/GTabControl.h"

#include <new>

#include "base/data/GDataset.h"
#include "gui/core/GControlFactory.h"
#include "gui/controls/GRadioGroup.h"

// Tabs() casts the focus list to TabFocusList unchecked, so no other kind may be passed here.
GTabControl::GTabControl() : GBaseGroupControl(std::make_unique<TabFocusList>()) {}

void GTabControl::Reset() {
  if (focused != 0) SetFocused(0);
  if (enabled == 0) SetEnabled(1);
  const int page = tabIndex + 1;
  if (page >= GetChildCount()) return;
  for (int i = 0; i < GetChildCount(); ++i) {
    GBaseControl* child = GetChild(i);
    if (child == tabButtons || i == page) {
      child->Reset();
    } else {
      child->Hide();
    }
  }
}

int GTabControl::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeInt("TabIndex", tabIndex);
  return 1;
}

int GTabControl::OnControlEvent(GBaseControl* child) {
  if (tabButtons != nullptr && tabButtons->GetItemIndex() != tabIndex) {
    tabIndex = tabButtons->GetItemIndex();
    Reset();
  }
  return GBaseGroupControl::OnControlEvent(child);
}

void GTabControl::SetTabIndex(int16_t i) {
  if (i >= 0 && i < GetChildCount()) tabIndex = i;
}

void GTabControl::SetTabButtons(int16_t position) {
  Tabs().tabButtonsPosition = position;
  tabButtons = dynamic_cast<GRadioGroup*>(GetChild(position));
}

int GTabControl::TabFocusList::SetFocusIndex(int i) {
  if (i >= GetControlCount()) return 1;
  GBaseControl* child = GetControl(i);
  if (child != nullptr) {
    // A hidden or disabled target answers 1 though the focus stays where it was; a visible,
    // enabled one that cannot take the focus answers 0.
    if (child->IsHidden() != 0 || child->IsDisabled() != 0) return 1;
    if (child->CanFocus() == 0) return 0;
  }
  GBaseControl* old = GetFocused();
  if (i != focusIndex && old != nullptr && old->IsHidden() == 0 && old->IsDisabled() == 0) {
    // Only a plain container counts as a page here; other group kinds
    // answer names of their own.
    if (i == tabButtonsPosition && old->GetClassName() == "GBaseGroupControl") {
      auto* page = static_cast<GBaseGroupControl*>(old);
      GBaseControl* inner = page->GetChild(page->GetFocusIndex());
      if (inner != nullptr && inner->IsFocused() != 0) inner->Reset();
    } else {
      old->Reset();
    }
  }
  focusIndex = i;
  if (child != nullptr) child->Focus();
  return 1;
}

GBaseControl* GTabControl::Create(GDataset* node, GBaseApp* core) {
  auto* tabs = new (std::nothrow) GTabControl;
  if (tabs == nullptr) return nullptr;
  tabs->SetCreationNode(node);
  // The children have to be loaded before the index is set, because SetTabIndex drops an index
  // that is not below the child count.
  tabs->Load(node, core);
  tabs->SetTabIndex(static_cast<int16_t>(node->GetAttributeInt("TabIndex", 0)));
  for (int i = 0; i < tabs->GetChildCount(); ++i) {
    if (tabs->GetChild(i)->GetClassName() == "GRadioGroup") {
      tabs->SetTabButtons(static_cast<int16_t>(i));
      break;
    }
  }
  return tabs;
}

namespace {
[[maybe_unused]] const int kRegistered = GControlFactory::Instance().RegisterControl(
    "TAB CONTROL", "GBaseGroupControlAnimator", GTabControl::Create);
}  // namespace
