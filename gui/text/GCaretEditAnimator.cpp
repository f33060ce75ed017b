#include "gui/text/GCaretEditAnimator.h"

#include <algorithm>

#include "base/GDataset.h"

void ReadEditInsets(GDataset* node, uint8_t insets[4]) {
  const char* names[4] = {"TabLeft", "TabRight", "TabTop", "TabBottom"};
  for (int i = 0; i < 4; ++i) insets[i] = static_cast<uint8_t>(node->GetAttributeInt(names[i], 2));
}

void GCaretEditAnimator::SetText(const GWideString& newText) {
  window.text = newText;
  if (window.caret >= newText.Length()) window.caret = newText.Length() - 1;
  window.LayOut(std::max(std::min(window.first, newText.Length() - 1), 0));
  SetShownText(window.Visible());
  SetCaret(window.caret);
}

void GCaretEditAnimator::SetActive(int on) {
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
  if (window.first != first || window.count != count) SetShownText(window.Visible());
  caret.SetPosition(GFixed::FromInt(x + insets[0] + caretOffsetX + window.CaretOffset()),
                    GFixed::FromInt(TextTop() + insets[2] + caretOffsetY));
}
