/*
 * Turns keys, characters, pastes and clicks into edits of a text that is held by the look, not by
 * the control. Each edit reads the text and caret from the look, builds the new string and hands
 * it to SetText, which updates the look, notifies the event sink and runs the change command. The
 * caret is the index of the character before it, so -1 stands before the first character. Keys,
 * characters and pastes take effect only in the edit that the static `active` points to, which
 * SetActive moves from one edit to another.
 */
#include "gui/text/GTextEdit.h"

#include <algorithm>
#include <new>

#include "base/data/GDataset.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlEventSink.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/text/GCaretEditAnimator.h"
#include "platform/files/PlatformUtils.h"

namespace {

// Codes compared with the result of MapGameKey, not with the raw key given to OnKeyDown.
enum GameKey {
  kLeft = 4,
  kRight = 5,
  kSpace = 9,
  kEnter = 10,
  kBackspace = 12,
  kDelete = 13,
  kHome = 24,
  kEnd = 25,
};

GBaseControl* CreateTextEdit(GDataset* node, GBaseApp* core) {
  GTextEdit* edit = new (std::nothrow) GTextEdit;
  if (edit != nullptr) edit->Load(node, core);
  return edit;
}

// The array exists for its initialiser: registration runs during static initialisation, before any
// element can be created through the factory.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("TEXTEDIT", "GTextEditAnimator", CreateTextEdit),
};

// Covers the C0 range, DEL and the C1 range 0x80 to 0x9F; 0xA0 and above pass.
bool IsControlCharacter(uint32_t c) { return c < 32 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

}  // namespace

GTextEdit* GTextEdit::active = nullptr;

GTextEdit::GTextEdit() {
  canFocus = 1;
  wantsKeys = 1;
  controlState = 0;
}

// Without this, GetActive and the next SetActive would use a destroyed edit.
GTextEdit::~GTextEdit() {
  if (active == this) active = nullptr;
}

void GTextEdit::Load(GDataset* node, GBaseApp* app) {
  GDataset* look = node->Child("Animator");
  SetAnimatorClass(look != nullptr ? look->GetAttributeString("Class", "").Narrow() : "");
  SetCreationNode(node);
  SetName(node->GetAttributeString("Name", ""));
  hardMarker = static_cast<int16_t>(node->GetAttributeInt("HardMarker", 0));
  SetGroup(node->GetAttributeInt("Group", 0));
  const GWideString maskText = node->GetAttributeString("Mask", "");
  if (!maskText.IsEmpty()) SetMask(maskText);
  const GWideString filterText = node->GetAttributeString("Filter", "");
  if (!filterText.IsEmpty()) SetFilter(filterText);
  SetOnChange(node->GetAttributeString("OnChange", "").Narrow());
  SetOnClick(node->GetAttributeString("OnClick", "").Narrow());
  core = app;
  maxLength = node->GetAttributeInt("MaxTextLength", 0);
  marked = node->GetAttributeInt("Marked", 0);
}

// Null when there is no look or it is of another kind, so callers test the result.
GBaseTextEditAnimator* GTextEdit::Look() const { return dynamic_cast<GBaseTextEditAnimator*>(animator); }

void GTextEdit::Update() {
  if (animator != nullptr) animator->Update();
}

int GTextEdit::IsAppearing() {
  return animator != nullptr && controlState == 1 && animator->IsFinished() == 0 ? 1 : 0;
}

int GTextEdit::IsDisappearing() {
  return animator != nullptr && controlState == 2 && animator->IsFinished() == 0 ? 1 : 0;
}

// A key is reported as not taken (0) when the edit is inactive or its text is empty, which holds
// for Enter too.
int GTextEdit::OnKeyDown(int key) {
  GBaseTextEditAnimator* look = Look();
  if (IsActive() == 0 || look == nullptr) return 0;
  GWideString text = look->GetText();
  if (text.IsEmpty()) return 0;
  const int i = look->GetCaret();
  const int n = text.Length();
  switch (MapGameKey(key)) {
    case kDelete:
      // Delete removes the character after the caret: in "abc" with caret 0 it erases index 1 and
      // leaves "ac", caret unchanged. At the end the key is taken without a change.
      if (i + 1 < n) {
        text.Erase(i + 1, 1);
        SetText(text);
        look->SetCaret(i);
      }
      return 1;
    case kHome:
      look->SetCaret(-1);
      return 1;
    case kEnd:
      look->SetCaret(n - 1);
      return 1;
    case kBackspace:
      if (i == -1) return 0;
      text.Erase(i, 1);
      // The caret steps back before the shorter text is set: with "abc" and caret 2, the new text
      // "ab" has no index 2.
      look->SetCaret(i - 1);
      SetText(text);
      return 1;
    case kLeft:
      look->SetCaret(i - 1);
      return 1;
    case kRight:
      look->SetCaret(i + 1);
      return 1;
    // Taken here without effect; the space itself is inserted through OnChar.
    case kSpace:
      return 1;
    case kEnter:
      Commit();
      return 1;
    default:
      return 0;
  }
}

char16_t GTextEdit::TypedCharacter(int given) const {
  GDialogStack* window = core != nullptr ? core->GetMainWindow() : nullptr;
  const char16_t typed = window != nullptr ? window->GetLastKeyChar() : 0;
  return typed != 0 ? typed : static_cast<char16_t>(given);
}

int GTextEdit::OnChar(int ch) {
  if (ch < 32 || IsActive() == 0) return 0;
  const char16_t c = TypedCharacter(ch);
  // Tested again because TypedCharacter may have replaced the code that passed the first check.
  // The event counts as taken even when nothing is inserted.
  if (!IsControlCharacter(c)) Insert(c);
  return 1;
}

void GTextEdit::Insert(char16_t c) {
  GBaseTextEditAnimator* look = Look();
  if (look == nullptr) return;
  GWideString text = look->GetText();
  if ((maxLength > 0 && text.Length() >= maxLength) || IsCharAllowed(c) == 0) return;
  const int i = look->GetCaret();
  // Splits the text behind the caret: "abcd" with caret 1 gives "ab" and "cd", and the new
  // character goes between them. With caret -1 the whole text moves into `after`.
  GWideString after = text.SubString(i + 1, text.Length() - i - 1);
  text.Erase(i + 1, text.Length());
  text.Append(c);
  text.Append(after);
  SetText(text);
  look->SetCaret(i + 1);
}

// Stops at a zero byte or at `length`, whichever comes first.
GWideString GTextEdit::DecodePaste(const char* buffer, int length) {
  GWideString out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
  int i = 0;
  while (i < length && bytes[i] != 0) {
    const unsigned lead = bytes[i];
    int n = 1;
    uint32_t c = lead;
    // The lead byte gives the sequence length and the top bits of the code. 0xC0 and 0xC1 are left
    // out because they could only begin overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
      n = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 3;
      c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 4;
      c = lead & 0x07;
    } else if (lead >= 0x80) {
      ++i;  // a stray continuation or an invalid lead
      continue;
    }
    if (i + n > length) break;  // cut at the end of the buffer
    bool whole = true;
    for (int k = 1; k < n && whole; ++k) {
      whole = (bytes[i + k] & 0xC0) == 0x80;
      // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    if (!whole) {
      // Only the lead is skipped, so the byte that broke the sequence is decoded on its own: E2 41
      // 42 yields "AB".
      ++i;
      continue;
    }
    // Advances before the code is judged, so a rejected character is dropped whole: F0 9F 98 80
    // gives 0x1F600, beyond 16 bits, and none of its bytes are read again.
    i += n;
    const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
    if (overlong || c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF) || IsControlCharacter(c)) continue;
    out.Append(static_cast<char16_t>(c));
  }
  return out;
}

int GTextEdit::Paste(const char* buffer, int length) {
  if (buffer == nullptr || length <= 0) return 0;
  GBaseTextEditAnimator* look = Look();
  if (IsActive() == 0 || look == nullptr) return 0;
  const GWideString pasted = DecodePaste(buffer, length);
  GWideString text = look->GetText();
  GWideString accepted;
  for (int k = 0; k < pasted.Length(); ++k) {
    // Only accepted characters use up room: with a limit of 10 and 8 present, two more fit,
    // however many refused ones lie between them.
    if (maxLength > 0 && text.Length() + accepted.Length() >= maxLength) break;
    if (IsCharAllowed(pasted.At(k)) != 0) accepted.Append(pasted.At(k));
  }
  // The paste is taken, but with no text change there is no notification or change command.
  if (accepted.IsEmpty()) return 1;
  // The pasted run is one change: one SetText and one change command, not
  // one per character, which would lay the text out again for every
  // character and make a long paste quadratic.
  const int i = look->GetCaret();
  GWideString after = text.SubString(i + 1, text.Length() - i - 1);
  text.Erase(i + 1, text.Length());
  text.Append(accepted);
  text.Append(after);
  SetText(text);
  // Leaves the caret on the last pasted character: caret 1 plus 3 accepted gives 4.
  look->SetCaret(i + accepted.Length());
  return 1;
}

int GTextEdit::OnLButtonDown(int px, int py) {
  if (GBaseTextEditAnimator* look = Look()) look->PlaceCaretAt(px, py);
  SetActive(1);
  return 1;
}

int GTextEdit::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", GetName());
  node->SetAttributeInt("HardMarker", hardMarker);
  node->SetAttributeInt("Group", group);
  node->SetAttributeString("Mask", GetMask());
  node->SetAttributeString("Filter", GetFilter());
  node->SetAttributeString("OnChange", onChange);
  node->SetAttributeString("OnClick", onClick);
  node->SetAttributeInt("MaxTextLength", maxLength);
  node->SetAttributeInt("Marked", marked);
  return 1;
}

void GTextEdit::SetControlState(int state) {
  if (state == controlState) return;
  // Every change of state first gives up the keyboard; state 6 takes it back below.
  SetActive(0);
  controlState = static_cast<int16_t>(state);
  switch (state) {
    case 2:
      SetActive(0);
      break;
    case 3:
      SetEnabled(0);
      break;
    case 4:
      SetEnabled(1);
      break;
    case 5:
      SetVisible(1);
      break;
    case 6:
      SetActive(1);
      break;
    default:
      break;
  }
  SetLookState(state);
}

void GTextEdit::SetVisible(int flag) {
  if (flag == visible) return;
  visible = flag;
  SetLookState(flag != 0 ? 1 : 2);
}

void GTextEdit::SetEnabled(int flag) {
  if (flag == enabled) return;
  enabled = flag;
  SetLookState(flag != 0 ? 4 : 3);
}

void GTextEdit::SetMask(const GWideString& m) {
  // No mask is kept as null, not as an empty string, because IsCharAllowed would find nothing in
  // an empty mask and refuse every character.
  if (m.IsEmpty()) {
    mask.reset();
  } else {
    mask = std::make_unique<GWideString>(m);
  }
}

GWideString GTextEdit::GetMask() { return mask != nullptr ? *mask : GWideString(); }

void GTextEdit::SetFilter(const GWideString& f) {
  if (f.IsEmpty()) {
    filter.reset();
  } else {
    filter = std::make_unique<GWideString>(f);
  }
}

GWideString GTextEdit::GetFilter() { return filter != nullptr ? *filter : GWideString(); }

// The filter lists refused characters and wins over the mask, which lists the accepted ones. With
// mask "0123456789" and filter "0", '7' passes while '0' and 'a' are refused.
int GTextEdit::IsCharAllowed(char16_t c) {
  const GWideString one(c);
  if (filter != nullptr && filter->Find(one) >= 0) return 0;
  if (mask == nullptr) return 1;
  return mask->Find(one) >= 0 ? 1 : 0;
}

void GTextEdit::Commit() {
  if (eventSink != nullptr) eventSink->OnControlEvent(this);
}

// The sink and the command run after the look has the new text, but before Insert, Paste and
// Delete place the caret.
void GTextEdit::SetText(const GWideString& newText) {
  if (GBaseTextEditAnimator* look = Look()) look->SetText(newText);
  if (eventSink != nullptr) eventSink->Notify(this);
  if (!onChange.IsEmpty() && core != nullptr) core->RunCommandString(onChange.Narrow());
}

GWideString GTextEdit::GetText() {
  GBaseTextEditAnimator* look = Look();
  return look != nullptr ? look->GetText() : GWideString();
}

void GTextEdit::SetActive(int on) {
  if ((on != 0 ? 1 : 0) == IsActive()) return;
  // Comes after the check above, so that asking an inactive hard-marked edit to stop does not
  // activate it.
  if (hardMarker != 0) on = 1;
  // The edit that had the keyboard lets it go; a hard-marked one refuses to
  // stop and keeps its caret blinking, but the keyboard moves on all the same.
  if (active != nullptr && active != this) active->SetActive(0);
  // Set after the previous edit has let go, since that call writes `active` too: null normally, or
  // itself when hard-marked.
  active = on != 0 ? this : nullptr;
  if (GBaseTextEditAnimator* look = Look()) look->SetActive(on);
}
