#include "gui/text/GTextEdit.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/GDataset.h"
#include "base/GDictionary.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlEventSink.h"
#include "gui/core/GControlFactory.h"
#include "gui/dialog/GDialogStack.h"
#include "platform/GHtmlLog.h"
#include "platform/PlatformUtils.h"

namespace {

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

constexpr int kCaretPeriod = 10;

GBaseControl* CreateTextEdit(GDataset* node, GBaseApp* core) {
  GTextEdit* edit = new (std::nothrow) GTextEdit;
  if (edit != nullptr) edit->Load(node, core);
  return edit;
}

GCAnimator* CreateTextEditLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  GTextEditAnimator* look = new (std::nothrow) GTextEditAnimator;
  if (look == nullptr) return nullptr;
  if (look->Load(node, core) == 0) {
    if (core != nullptr && core->GetLog() != nullptr)
      core->GetLog()->Error("GTextEditAnimator needs a Width and Height above 1");
    delete look;
    return nullptr;
  }
  return look;
}

[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("TEXTEDIT", "GTextEditAnimator", CreateTextEdit),
    GControlFactory::Instance().RegisterAnimator("GTextEditAnimator", CreateTextEditLook),
};

bool IsControlCharacter(uint32_t c) { return c < 32 || c == 0x7F || (c >= 0x80 && c < 0xA0); }

}  // namespace

void ReadEditInsets(GDataset* node, uint8_t insets[4]) {
  const char* names[4] = {"TabLeft", "TabRight", "TabTop", "TabBottom"};
  for (int i = 0; i < 4; ++i) insets[i] = static_cast<uint8_t>(node->GetAttributeInt(names[i], 2));
}

// GCaretSprite

GCaretSprite::~GCaretSprite() { FreeImage(); }

void GCaretSprite::Update() {
  if (blinking == 0) return;
  if (++counter <= period) return;
  counter = 0;
  visible = static_cast<uint8_t>(visible == 0 && HasImage() ? 1 : 0);
}

void GCaretSprite::Init(GBitmapStore* imageStore, int caretHeight, int cursorIndex, int colour) {
  store = imageStore;
  height = static_cast<int16_t>(std::clamp(caretHeight, 1, 4096));
  frame = GFixed::FromInt(cursorIndex);
  if (cursorIndex == -1) MakeImage(colour);
  counter = 0;
  period = kCaretPeriod;
  blinking = 0;
}

void GCaretSprite::StopBlink() {
  blinking = 0;
  visible = 0;
}

void GCaretSprite::FreeImage() {
  if (store != nullptr && imageSlot >= 0) store->GetSlots()->Free(imageSlot);
  if (imageSlot >= 0) frame = GFixed::FromInt(-1);
  imageSlot = -1;
}

void GCaretSprite::MakeImage(int colour) {
  FreeImage();
  frame = GFixed::FromInt(-1);
  if (store == nullptr) return;
  const int slot = store->GetSlots()->Put(3, height, 0, 2, nullptr, nullptr, -1);
  GImage* image = slot >= 0 ? store->GetSlots()->GetImage(slot) : nullptr;
  // No free slot: the caret has no image and stays hidden.
  if (image == nullptr) return;
  imageSlot = static_cast<int16_t>(slot);
  std::memset(image->GetPlane(), 255, static_cast<size_t>(image->width) * image->height);
  for (int row = 0; row < image->height; ++row) {
    uint8_t* p = image->GetPixels() + row * image->GetPitch();
    p[0] = static_cast<uint8_t>(colour);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour >> 16);
    image->GetPlane()[row * image->width] = 0;
  }
  frame = GFixed::FromInt(store->GetFixedCount() + slot);
  drawMode = dmPlane;
}

// GEditWindow

GWideString GEditWindow::Shown() const {
  if (password == 0) return text;
  GWideString stars;
  for (int i = 0; i < text.Length(); ++i) stars.Append(password);
  return stars;
}

namespace {

// The shown form of part of the text, without copying the rest.
GWideString ShownPart(const GEditWindow& w, int start, int n) {
  if (start < 0 || n <= 0 || start >= w.text.Length()) return GWideString();
  n = std::min(n, w.text.Length() - start);
  if (w.password == 0) return w.text.SubString(start, n);
  GWideString stars;
  for (int i = 0; i < n; ++i) stars.Append(w.password);
  return stars;
}

char16_t ShownAt(const GEditWindow& w, int i) { return w.password != 0 ? w.password : w.text.At(i); }

}  // namespace

void GEditWindow::LayOut(int from) {
  const int f = std::max(from, 0);
  int sum = 0;
  int n = 0;
  for (int i = f; i < text.Length() && sum < available && (capacity <= 0 || n < capacity); ++i, ++n) {
    sum += measure ? measure(GWideString(ShownAt(*this, i))) : 0;
  }
  if (sum > available && n > 0) --n;
  first = f;
  count = n;
}

void GEditWindow::MoveCaret(int index) {
  int i = std::max(index, -1);
  if (i >= text.Length()) i = text.Length() - 1;
  if (i < first) {
    LayOut(i);
  } else if (i >= first + count) {
    LayOut(i - count + 1);
    // Characters of unequal width: step on until the caret's one is shown.
    while (i >= first + count && first < i) LayOut(first + 1);
  }
  caret = i;
}

int GEditWindow::CaretOffset() const {
  if (caret < first || !measure) return 0;
  return measure(ShownPart(*this, first, caret - first + 1));
}

int GEditWindow::IndexAt(int dx, int boxWidth) const {
  if (count <= 0 || !measure) return -2;
  int lx = 0;
  int previous = 0;
  int w = 0;
  for (int k = first; k < first + count; ++k) {
    w = measure(GWideString(ShownAt(*this, k)));
    if (lx - previous / 2 <= dx && dx < lx + w / 2) return k - 1;
    lx += w;
    previous = w;
  }
  if (lx - w / 2 >= dx) return -2;
  return dx < boxWidth ? first + count : -2;
}

// GTextEdit

GTextEdit* GTextEdit::active = nullptr;

GTextEdit::GTextEdit() {
  canFocus = 1;
  wantsKeys = 1;
  controlState = 0;
}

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

int GTextEdit::OnKeyDown(int key) {
  GBaseTextEditAnimator* look = Look();
  if (IsActive() == 0 || look == nullptr) return 0;
  GWideString text = look->GetText();
  if (text.IsEmpty()) return 0;
  const int i = look->GetCaret();
  const int n = text.Length();
  switch (MapGameKey(key)) {
    case kDelete:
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
      look->SetCaret(i - 1);
      SetText(text);
      return 1;
    case kLeft:
      look->SetCaret(i - 1);
      return 1;
    case kRight:
      look->SetCaret(i + 1);
      return 1;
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
  if (!IsControlCharacter(c)) Insert(c);
  return 1;
}

void GTextEdit::Insert(char16_t c) {
  GBaseTextEditAnimator* look = Look();
  if (look == nullptr) return;
  GWideString text = look->GetText();
  if ((maxLength > 0 && text.Length() >= maxLength) || IsCharAllowed(c) == 0) return;
  const int i = look->GetCaret();
  GWideString after = text.SubString(i + 1, text.Length() - i - 1);
  text.Erase(i + 1, text.Length());
  text.Append(c);
  text.Append(after);
  SetText(text);
  look->SetCaret(i + 1);
}

GWideString GTextEdit::DecodePaste(const char* buffer, int length) {
  GWideString out;
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
  int i = 0;
  while (i < length && bytes[i] != 0) {
    const unsigned lead = bytes[i];
    int n = 1;
    uint32_t c = lead;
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
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    if (!whole) {
      ++i;
      continue;
    }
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
    if (maxLength > 0 && text.Length() + accepted.Length() >= maxLength) break;
    if (IsCharAllowed(pasted.At(k)) != 0) accepted.Append(pasted.At(k));
  }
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

int GTextEdit::IsCharAllowed(char16_t c) {
  const GWideString one(c);
  if (filter != nullptr && filter->Find(one) >= 0) return 0;
  if (mask == nullptr) return 1;
  return mask->Find(one) >= 0 ? 1 : 0;
}

void GTextEdit::Commit() {
  if (eventSink != nullptr) eventSink->OnControlEvent(this);
}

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
  if (hardMarker != 0) on = 1;
  // The edit that had the keyboard lets it go; a hard-marked one refuses to
  // stop and keeps its caret blinking, but the keyboard moves on all the same.
  if (active != nullptr && active != this) active->SetActive(0);
  active = on != 0 ? this : nullptr;
  if (GBaseTextEditAnimator* look = Look()) look->SetActive(on);
}

// GTextEditAnimator

GTextEditAnimator::GTextEditAnimator() {
  window.measure = [this](const GWideString& part) {
    int w = 0, h = 0;
    label.MeasureLine(part, &w, &h);
    return w;
  };
}

GTextEditAnimator::~GTextEditAnimator() = default;

void GTextEditAnimator::AttachToLayer(GSpriteLayer* layer) {
  if (background != nullptr) layer->AddSprite(background.get());
  layer->AddSprite(&caret);
  label.AttachToLayer(layer);
}

void GTextEditAnimator::DetachFromLayer(GSpriteLayer* layer) {
  if (background != nullptr) layer->RemoveSprite(background.get());
  label.DetachFromLayer(layer);
  layer->RemoveSprite(&caret);
  caret.FreeImage();
}

void GTextEditAnimator::SetState(int state) {
  if (!TakeState(state)) return;
  switch (state) {
    case 0:
      if (background != nullptr) background->visible = 0;
      caret.StopBlink();
      label.SetState(0);
      break;
    case 3:
      caret.StopBlink();
      label.SetState(3);
      break;
    case 5:
      if (background != nullptr) background->visible = 1;
      label.SetState(5);
      break;
    default:
      break;
  }
}

void GTextEditAnimator::Update() {
  label.Update();
  caret.Update();
}

int GTextEditAnimator::LineHeight() {
  if (lineHeight == 0) {
    int w = 0;
    label.MeasureLine(window.text.IsEmpty() ? GWideString("Mjg") : window.text, &w, &lineHeight);
  }
  return lineHeight;
}

int GTextEditAnimator::TextOffsetY() {
  return insets[2] + (height - insets[2] - insets[3] - LineHeight()) / 2;
}

void GTextEditAnimator::SetPos(int px, int py) {
  if (background != nullptr) background->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  label.SetPos(px + insets[0], py + TextOffsetY());
  GCAnimator::SetPos(px, py);
  SetCaret(window.caret);
}

GPoint16 GTextEditAnimator::GetPos() const { return GPoint16{x, y}; }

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

void GTextEditAnimator::SetText(const GWideString& newText) {
  // A new text may come in another size: measure the line again.
  if (!newText.IsEmpty()) lineHeight = 0;
  GCaretEditAnimator::SetText(newText);
}

void GTextEditAnimator::PlaceCaretAt(int px, int py) {
  const GPoint16 labelPos = label.GetPos();
  const int bandTop = labelPos.y - height / 2;
  if (py < bandTop || py >= bandTop + 2 * height) return;
  const int index = window.IndexAt(px - labelPos.x, width);
  if (index != -2) SetCaret(index);
}

int GTextEditAnimator::Save(GDataset* node) {
  node->SetAttributeString("Class", "GTextEditAnimator");
  node->SetAttributeInt("TabLeft", insets[0]);
  node->SetAttributeInt("TabRight", insets[1]);
  node->SetAttributeInt("TabTop", insets[2]);
  node->SetAttributeInt("TabBottom", insets[3]);
  node->SetAttributeInt("Fontsize", fontSize);
  node->SetAttributeString("CursorColor", ColourText(static_cast<uint32_t>(caretColour)));
  node->SetAttributeString("Color0", ColourText(static_cast<uint32_t>(textColour)));
  node->SetAttributeString("Fontname", fontFile);
  if (translate != 0) {
    node->SetAttributeInt("Translate", translate);
    node->SetAttributeString("Text", window.text);
  }
  node->SetAttributeInt("FixedHeight", fixedHeight);
  node->SetAttributeString("PasswordChar", passwordText);
  node->SetAttributeString("BackGround", backgroundName);
  node->SetAttributeString("Cursor", cursorName);
  const GPoint16 corner = GetPos();
  node->SetAttributeInt("Pos_x", corner.x);
  node->SetAttributeInt("Pos_y", corner.y);
  node->SetAttributeInt("Width", width);
  node->SetAttributeInt("Height", height);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  return 1;
}

int GTextEditAnimator::Load(GDataset* node, GBaseApp* core) {
  SetCreationNode(node);
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  width = node->GetAttributeInt("Width", 100);
  height = node->GetAttributeInt("Height", 20);
  // Without a box there is nowhere to lay the text out or to put the caret.
  if (width <= 1 || height <= 1 || width > 4096 || height > 4096) return 0;
  box.SetPosSize(px, py, width, height);
  bounds = box;
  region = box;
  caretOffsetX = node->GetAttributeInt("iTypeCurOffsetX", 0);
  caretOffsetY = node->GetAttributeInt("iTypeCurOffsetY", 0);
  ReadEditInsets(node, insets);
  fontSize = node->GetAttributeInt("Fontsize", 8);
  store = core != nullptr ? core->GetBitmapStore() : nullptr;
  backgroundName = node->GetAttributeString("BackGround", "");
  cursorName = node->GetAttributeString("Cursor", "");
  const int backgroundIndex =
      store != nullptr && !backgroundName.IsEmpty() ? store->FindByName(backgroundName.Narrow(), 0, -1) : -1;
  const int cursorIndex =
      store != nullptr && !cursorName.IsEmpty() ? store->FindByName(cursorName.Narrow(), 0, -1) : -1;
  GRect labelBox(node->GetAttributeInt("Reg_x1", box.left), node->GetAttributeInt("Reg_y1", box.top),
                 node->GetAttributeInt("Reg_x2", box.right), node->GetAttributeInt("Reg_y2", box.bottom));
  passwordText = node->GetAttributeString("PasswordChar", "");
  window.password = passwordText.IsEmpty() ? 0 : passwordText.At(0);
  caretColour = ReadColourAttribute(node, "CursorColor", 0);
  textColour = ReadColourAttribute(node, "Color0", -1);
  fontFile = node->GetAttributeString("Fontname", "");
  fixedHeight = node->GetAttributeInt("FixedHeight", -1);
  translate = node->GetAttributeInt("Translate", 0);
  if (translate != 0) {
    firstText = node->GetAttributeString("Text", "");
    GDictionary* dictionary = core != nullptr ? core->GetDictionary() : nullptr;
    if (dictionary != nullptr) firstText = dictionary->Lookup(firstText);
  }

  if (fixedHeight != -1) label.SetFixedHeight(fixedHeight);
  label.Init(store, px, py, GWideString(), textColour & 0xFFFFFF, fontFile.Narrow(), fontSize, &labelBox);
  window.available = width - insets[0] - insets[1];
  window.caret = 0;
  if (backgroundIndex >= 0) {
    background = std::make_unique<GSprite>();
    background->frame = GFixed::FromInt(backgroundIndex);
  }
  SetPos(px, py);
  if (translate != 0) SetText(firstText);
  caret.Init(store, height - insets[2] - insets[3], cursorIndex, caretColour);
  SetCaret(-1);
  return 1;
}
