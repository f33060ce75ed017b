/*
 * Keeps several text columns working as one table. Creating the children fills the list of main
 * columns, and clicks and keys then go to the child first, after which Align copies that column's
 * selected and top rows to the others. The up and down buttons take another way: they step every
 * column by the same amount. The column list holds plain pointers to children, so it must be
 * collected again whenever the children are rebuilt.
 */
#include "gui/controls/GListBox.h"

#include <new>

#include "base/data/GDataset.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlEventSink.h"
#include "gui/core/GControlFactory.h"
#include "gui/text/GTextColumn.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

namespace {

enum GameKey { kSpace = 9, kTab = 29 };

GBaseControl* CreateListBox(GDataset* node, GBaseApp* core) {
  GListBox* box = new (std::nothrow) GListBox;
  if (box != nullptr) box->LoadListBox(node, core);
  return box;
}

[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("LIST BOX", "GBaseGroupControlAnimator", CreateListBox),
};

bool IsMainColumn(GBaseControl* control) {
  // Compares the exact class name, and the casts to GBaseTextColumn rely on it. A new column class
  // must be added here to be kept in line with the rest.
  const GWideString name = control->GetClassName();
  return name == "GStTtfTextColumn" || name == "GStBmpTextColumn";
}

}  // namespace

void GListBox::LoadListBox(GDataset* node, GBaseApp* core) {
  SetCreationNode(node);
  // Set before Load, so that CollectColumns has a core to log through if the children are created
  // during it.
  listCore = core;
  Load(node, core);
  SetName(node->GetAttributeString("Name", ""));
  SetScrollType(node->GetAttributeInt("TypeScroll", 0));
}

void GListBox::CreateChildren(GDataset* node) {
  GBaseGroupControl::CreateChildren(node);
  CollectColumns();
}

void GListBox::CreateCfgChildren(GCfgTree* node) {
  GBaseGroupControl::CreateCfgChildren(node);
  CollectColumns();
}

void GListBox::CollectColumns() {
  // Starts afresh, so a second creation of children does not list a column twice.
  columns.Clear();
  for (int i = 0; i < GetChildCount(); ++i) {
    GBaseControl* child = GetChild(i);
    if (IsMainColumn(child)) columns.Add(static_cast<GBaseTextColumn*>(child));
  }
  GBaseApp* core = listCore != nullptr ? listCore : GControlFactory::Instance().GetOwner();
  if (columns.Count() == 0 && core != nullptr && core->GetLog() != nullptr)
    core->GetLog()->Error("Cannot find main subcontrol in listbox!");
}

GBaseControl* GListBox::GetMainColumn(int i) {
  // The index counts main columns only, in child order: with a button, a column and another column
  // as children, index 1 is the third child.
  return i >= 0 && i < columns.Count() ? *columns.At(i) : nullptr;
}

void GListBox::Align(GBaseTextColumn* from) {
  // Both rows are read before the loop, because the loop also writes to the source column when it
  // reaches it.
  const int selected = from->GetItemIndex();
  const int top = from->GetTop();
  for (int i = 0; i < columns.Count(); ++i) {
    GBaseTextColumn* column = *columns.At(i);
    column->SetItemIndex(selected);
    column->SetTop(top);
    column->Refresh();
  }
}

int GListBox::OnControlEvent(GBaseControl* child) {
  if (child != nullptr && child->GetClassName() == "GButton") {
    const GWideString childName = child->GetName();
    // Any other button gives step 0, which skips the loop and leaves only the base handling.
    const int step = childName == "btnUp" ? -1 : childName == "btnDown" ? 1 : 0;
    for (int i = 0; step != 0 && i < columns.Count(); ++i) {
      GBaseTextColumn* column = *columns.At(i);
      if (scrollType != 0) {
        column->Scroll(step);
      } else {
        column->MoveSelection(step);
      }
    }
  }
  return GBaseGroupControl::OnControlEvent(child);
}

int GListBox::OnLButtonDown(int px, int py) {
  // The base goes first, so the clicked column has already handled the press when Align reads its
  // row.
  const int result = GBaseGroupControl::OnLButtonDown(px, py);
  for (int i = 0; i < columns.Count(); ++i) {
    GBaseTextColumn* column = *columns.At(i);
    GCAnimator* look = column->GetAnimator();
    if (look == nullptr || look->HitTestBounds(px, py) == 0) continue;
    Align(column);
    if (eventSink != nullptr) eventSink->Notify(this);
  }
  return result;
}

int GListBox::OnKeyDown(int key) {
  const int gameKey = MapGameKey(key);
  GBaseControl* child = GetChild(GetFocusIndex());
  // The focused child gets the key first; the columns are aligned only if it handled the key and
  // is itself a main column.
  if (child != nullptr && child->IsDisabled() == 0 && child->IsHidden() == 0 && child->OnKeyDown(key) != 0) {
    if (IsMainColumn(child)) Align(static_cast<GBaseTextColumn*>(child));
    return 1;
  }
  if (gameKey == kSpace) {
    if (child != nullptr) child->Activate();
    return 1;
  }
  // Tab is reported as unhandled, which leaves it to the caller; other keys are swallowed even if
  // they did nothing.
  return gameKey == kTab ? 0 : 1;
}

int GListBox::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeInt("TypeScroll", scrollType);
  node->SetAttributeString("Name", GetName());
  return 1;
}
