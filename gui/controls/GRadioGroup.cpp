/*
 * Keeps at most one radio button of a group checked and remembers its place in itemIndex. A click
 * arrives through OnControlEvent after the button has checked itself, while SelectItem does the
 * same from code.
 */
#include "gui/controls/GRadioGroup.h"

#include <new>

#include "base/data/GDataset.h"
#include "gui/core/GControlFactory.h"

int GRadioGroup::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeInt("ItemIndex", itemIndex);
  node->SetAttributeString("Name", name);
  return 1;
}

int GRadioGroup::OnControlEvent(GBaseControl* child) {
  if (child->GetClassName() == "GRadioButton") {
    for (int i = 0; i < GetChildCount(); ++i) {
      GBaseControl* other = GetChild(i);
      // SetChecked reports no click, so unchecking the others does not lead back into this method.
      if (other != child && other->GetClassName() == "GRadioButton" && other->IsChecked() != 0) {
        other->SetChecked(0);
      }
    }
    // The index counts all children, not just radio buttons, and is stored before the base passes
    // the event on.
    itemIndex = static_cast<int16_t>(focusList.children.Find(child));
  }
  return GBaseGroupControl::OnControlEvent(child);
}

void GRadioGroup::SelectItem(int16_t i) {
  // An index out of range, as any is in an empty group, leaves the selection and itemIndex
  // unchanged.
  if (i < 0 || i >= GetChildCount()) return;
  for (int k = 0; k < GetChildCount(); ++k) {
    GBaseControl* child = GetChild(k);
    if (k == i) {
      if (child->IsChecked() == 0) child->SetChecked(1);
    } else if (child->IsChecked() != 0) {
      child->SetChecked(0);
    }
  }
  itemIndex = i;
}

GBaseControl* GRadioGroup::Create(GDataset* node, GBaseApp* core) {
  auto* group = new (std::nothrow) GRadioGroup;
  if (group == nullptr) return nullptr;
  group->SetCreationNode(node);
  group->Load(node, core);
  group->SetName(node->GetAttributeString("Name", ""));
  // Comes after Load, because the child must exist to be checked.
  group->SelectItem(static_cast<int16_t>(node->GetAttributeInt("ItemIndex", 0)));
  return group;
}

namespace {
[[maybe_unused]] const int kRegistered = GControlFactory::Instance().RegisterControl(
    "RADIO GROUP", "GBaseGroupControlAnimator", GRadioGroup::Create);
}  // namespace
