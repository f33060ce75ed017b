/*
 * Keeps an edit's text window, its shown text and its caret sprite in step. Text and caret changes
 * go to the GEditWindow first; the derived look then gets the visible part through SetShownText,
 * and the caret is placed from the window's measured offset. Loading has two halves: LoadElement
 * reads the shared settings, and FinishLoad, which relies on them, sets up window, background,
 * position, text and caret in that order.
 */
#include "gui/text/GCaretEditAnimator.h"

#include <algorithm>

#include "base/data/GDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/core/GBaseApp.h"
#include "gui/text/GTextLabel.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

void ReadEditInsets(GDataset* node, uint8_t insets[4]) {
  const char* names[4] = {"TabLeft", "TabRight", "TabTop", "TabBottom"};
  // Kept as a byte, so 300 becomes 44.
  for (int i = 0; i < 4; ++i) insets[i] = static_cast<uint8_t>(node->GetAttributeInt(names[i], 2));
}

void GCaretEditAnimator::SetText(const GWideString& newText) {
  window.text = newText;
  // A shorter text pulls the caret back to its last character: caret 7 in a text of 5 becomes 4,
  // and an empty text gives -1.
  if (window.caret >= newText.Length()) window.caret = newText.Length() - 1;
  window.LayOut(std::max(std::min(window.first, newText.Length() - 1), 0));
  // Shown here in any case, because SetCaret passes the text on only when the window moves, and
  // new text can fill the same window.
  SetShownText(window.Visible());
  SetCaret(window.caret);
}

void GCaretEditAnimator::SetActive(int on) {
  // Compared as 0 or 1, so a repeated call, even with another non-zero value, does nothing.
  if ((on != 0 ? 1 : 0) == active) return;
  active = on != 0 ? 1 : 0;
  if (active != 0) {
    caret.StartBlink();
  } else {
    caret.StopBlink();
  }
}

void GCaretEditAnimator::SetCaret(int index) {
  const int first = window.first;
  const int count = window.count;
  window.MoveCaret(index);
  // A caret step inside the window leaves the shown text alone; only a scroll or a changed count
  // passes it on again.
  if (window.first != first || window.count != count) SetShownText(window.Visible());
  // With x 10, a left inset of 2, no extra offset and 30 pixels of text up to the caret, the caret
  // stands at 42.
  caret.SetPosition(GFixed::FromInt(x + insets[0] + caretOffsetX + window.CaretOffset()),
                    GFixed::FromInt(TextTop() + insets[2] + caretOffsetY));
}

bool GCaretEditAnimator::LoadElement(GDataset* node, GBaseApp* core, Element* element) {
  SetCreationNode(node);
  element->x = node->GetAttributeInt("Pos_x", 0);
  element->y = node->GetAttributeInt("Pos_y", 0);
  width = node->GetAttributeInt("Width", 100);
  height = node->GetAttributeInt("Height", 20);
  // Without a box there is nowhere to lay the text out or to put the caret.
  if (width <= 1 || height <= 1 || width > 4096 || height > 4096) return false;
  box.SetPosSize(element->x, element->y, width, height);
  caretOffsetX = node->GetAttributeInt("iTypeCurOffsetX", 0);
  caretOffsetY = node->GetAttributeInt("iTypeCurOffsetY", 0);
  ReadEditInsets(node, insets);
  store = core != nullptr ? core->GetBitmapStore() : nullptr;
  backgroundName = node->GetAttributeString("BackGround", "");
  cursorName = node->GetAttributeString("Cursor", "");
  element->backgroundIndex =
      store != nullptr && !backgroundName.IsEmpty() ? store->FindByName(backgroundName.Narrow(), 0, -1) : -1;
  element->cursorIndex =
      store != nullptr && !cursorName.IsEmpty() ? store->FindByName(cursorName.Narrow(), 0, -1) : -1;
  passwordText = node->GetAttributeString("PasswordChar", "");
  // Only the first character counts; 0 means the text is shown as it is.
  window.password = passwordText.IsEmpty() ? 0 : passwordText.At(0);
  caretColour = ReadColourAttribute(node, "CursorColor", 0);
  fixedHeight = node->GetAttributeInt("FixedHeight", -1);
  translate = node->GetAttributeInt("Translate", 0);
  return true;
}

void GCaretEditAnimator::FinishLoad(const Element& element, const GWideString* text) {
  // Needed before SetText, whose layout stops at this width: 100 wide with insets of 2 and 2
  // leaves 96.
  window.available = width - insets[0] - insets[1];
  window.caret = 0;
  if (element.backgroundIndex >= 0) {
    background = std::make_unique<GSprite>();
    background->frame = GFixed::FromInt(element.backgroundIndex);
  }
  // Before the text and the caret, since SetCaret adds x to the caret's place.
  SetPos(element.x, element.y);
  if (text != nullptr) SetText(*text);
  caret.Init(store, height - insets[2] - insets[3], element.cursorIndex, caretColour);
  // Scrolls the window back to the start and puts the caret before the first character.
  SetCaret(-1);
}

void GCaretEditAnimator::SaveInsets(GDataset* node) const {
  node->SetAttributeInt("TabLeft", insets[0]);
  node->SetAttributeInt("TabRight", insets[1]);
  node->SetAttributeInt("TabTop", insets[2]);
  node->SetAttributeInt("TabBottom", insets[3]);
}

void GCaretEditAnimator::SaveBox(GDataset* node) const {
  node->SetAttributeInt("FixedHeight", fixedHeight);
  node->SetAttributeString("PasswordChar", passwordText);
  node->SetAttributeString("BackGround", backgroundName);
  node->SetAttributeString("Cursor", cursorName);
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Width", width);
  node->SetAttributeInt("Height", height);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
}

// The fallbacks come from `box`, so LoadElement has to run first.
GRect GCaretEditAnimator::ElementBounds(GDataset* node) const {
  return GRect(node->GetAttributeInt("Reg_x1", box.left), node->GetAttributeInt("Reg_y1", box.top),
               node->GetAttributeInt("Reg_x2", box.right), node->GetAttributeInt("Reg_y2", box.bottom));
}

GCAnimator* KeepLoadedLook(GCAnimator* look, int loaded, GBaseApp* core, const char* problem) {
  if (loaded != 0) return look;
  // Passed as an argument to "%s", so a percent sign in the message is not read as a format.
  if (core != nullptr && core->GetLog() != nullptr) core->GetLog()->Error("%s", problem);
  delete look;
  return nullptr;
}
