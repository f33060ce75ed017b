#pragma once
// Shared pieces of the GUI tests: a GUI core with its services made
// directly (no packed bitmap files), a registry snapshot that puts the
// static registrations back after a test, a probe control and look that
// record what the framework asks of them, and dialog files written the way
// the game stores them (scrambled).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/data/Scrambling.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/command/GCommand.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/core/GControlFactory.h"
#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/core/GListenerFactory.h"
#include "gui/command/GStdCommandFactory.h"
#include "platform/log/GHtmlLog.h"
#include "tests/TempFolder.h"

namespace gui_test {

// Copies both registries and restores them when it goes (a GUI core empties
// them when it is destroyed).
class RegistrySnapshot {
 public:
  RegistrySnapshot()
      : controls(GControlFactory::Instance().GetControlTypes()),
        looks(GControlFactory::Instance().GetAnimatorClasses()),
        states(GDialogStateFactory::Instance().GetEntries()) {}
  ~RegistrySnapshot() { Restore(); }

  void Restore() const {
    GControlFactory& registry = GControlFactory::Instance();
    registry.Clear();
    registry.SetOwner(nullptr);
    for (int i = 0; i < controls.Count(); ++i) {
      const auto& e = *controls.At(i);
      if (e.create != nullptr) registry.RegisterControl(e.typeId.Text(), e.defaultLook.Text(), e.create);
      if (e.createCfg != nullptr)
        registry.RegisterCfgControl(e.typeId.Text(), e.defaultLook.Text(), e.createCfg);
    }
    for (int i = 0; i < looks.Count(); ++i) {
      const auto& e = *looks.At(i);
      if (e.create != nullptr) registry.RegisterAnimator(e.className.Text(), e.create);
      if (e.createCfg != nullptr) registry.RegisterCfgAnimator(e.className.Text(), e.createCfg);
    }
    GDialogStateFactory::Instance().Clear();
    for (int i = 0; i < states.Count(); ++i) {
      GDialogStateFactory::Instance().Register(states.At(i)->className.Narrow(), states.At(i)->create);
    }
  }

 private:
  GArray<GControlFactory::ControlEntry> controls;
  GArray<GControlFactory::AnimatorEntry> looks;
  GArray<GDialogStateFactory::Entry> states;
};

// Lets every test of a program start with the registries as the program's
// static registrations filled them, whatever order the tests run in: a GUI
// core empties them when it is destroyed. Call once, from a static
// initialiser of the test program.
inline bool RestoreRegistriesBeforeEachTest() {
  // gtest deletes its listeners at exit, after the function-local static
  // registries may be gone: the snapshot (which restores them when it goes)
  // is let go when the tests end, while the registries still live.
  class Restorer : public testing::EmptyTestEventListener {
    void OnTestProgramStart(const testing::UnitTest&) override { initial = std::make_unique<RegistrySnapshot>(); }
    void OnTestStart(const testing::TestInfo&) override { initial->Restore(); }
    void OnTestProgramEnd(const testing::UnitTest&) override { initial.reset(); }
    std::unique_ptr<RegistrySnapshot> initial;
  };
  testing::UnitTest::GetInstance()->listeners().Append(new Restorer);
  return true;
}

constexpr const char* kLogName = "gui-test.html";

// A GUI core whose services are made directly: an empty bitmap store with
// dynamic slots only, the shared lists, the clipboard, the invoker and the
// standard command factory; the log goes to kLogName in the working folder
// (named in full: a relative name would go to the state folder, as the test
// programs do not run from a game folder).
class TestCore : public GBaseApp {
 public:
  explicit TestCore(GDialogStack* window = nullptr, GListenerFactory* listeners = nullptr) {
    mainWindow = window;
    log = new GHtmlLog((std::filesystem::current_path() / kLogName).c_str());
    bitmapStore = GBitmapStore::CreateEmpty(64);
    clipArray = GSpriteList::Create(kNumClips);
    rectArray = GDirtyRectList::Create(kNumRects);
    clipboard = new char[kClipboardSize]();
    invoker = new GCommandInvoker;
    commandFactory = new GStdCommandFactory;
    commandFactory->SetOwner(this);
    listenerFactory = listeners;
    SetSkinPath("skin/");
    GControlFactory::Instance().SetOwner(this);
    if (window != nullptr && window->GetWidth() > 0) {
      MakeGreyBackground(0x808080);
      return;
    }
    // Without a window of its own size the veil is a small clear picture.
    const int slot = bitmapStore->GetSlots()->Put(8, 8, 0, 2, nullptr, nullptr, -1);
    bitmapStore->GetSlots()->GetImage(slot)->SetName("BGR_GRAY");
    greyBackground = static_cast<int16_t>(bitmapStore->GetFixedCount() + slot);
  }
};

// The texts of the log's error lines, oldest first.
inline std::vector<std::string> ErrorLines(const char* logName = kLogName) {
  const std::string text = quorvel_test::TempFolder::Read(logName);
  static const std::string kMark = "Error:</FONT></B> ";
  std::vector<std::string> lines;
  for (size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + 1)) {
    const size_t start = at + kMark.size();
    lines.push_back(text.substr(start, text.find('\n', start) - start));
  }
  return lines;
}

// The names of the core's queued commands, in queue order.
inline std::vector<std::string> QueuedNames(GBaseApp& core) {
  std::vector<std::string> names;
  GCommandInvoker* invoker = core.GetCommandInvoker();
  for (int i = 0; i < invoker->GetQueueCount(); ++i) names.push_back(invoker->GetQueued(i)->GetName().Text());
  return names;
}

// Writes a dialog file under the core's skin folder, scrambled as the game
// stores its XML files.
inline void WriteDialogFile(const quorvel_test::TempFolder& folder, const std::string& name,
                            std::string xml) {
  UnscrambleBytes(xml.data(), nullptr, xml.size(), 219);
  folder.Write("skin/" + name, xml);
}

// A control that records the framework's calls and answers its queries from
// public flags.
class ProbeControl : public GBaseControl {
 public:
  void Update() override { Note("Update"); }
  GWideString GetClassName() const override { return className.IsEmpty() ? "ProbeControl" : className; }
  void Hide() override {
    Note("Hide");
    SetLookState(0);
  }
  void Reset() override {
    Note("Reset");
    pressed = 0;
    focusedFlag = 0;
  }
  void SetFocused(int f) override {
    GBaseControl::SetFocused(f);
    focusedFlag = f;
  }
  void Focus() override {
    Note("Focus");
    focusedFlag = 1;
  }
  void Activate() override { Note("Activate"); }
  void Disable() override { disabled = 1; }
  void OnAppear() override {
    Note("Appear");
    SetLookState(1);
  }
  void OnDisappear() override {
    Note("Disappear");
    SetLookState(2);
  }
  int IsHidden() override { return hidden; }
  int IsIdle() override { return 1; }
  int IsFocused() override { return focusedFlag; }
  int IsPressed() override { return pressed; }
  int IsDisabled() override { return disabled; }
  int IsAppearing() override { return 0; }
  int IsDisappearing() override { return 0; }
  int OnKeyDown(int key) override {
    Note("KeyDown " + std::to_string(key));
    return keyResult;
  }
  int OnKeyUp(int key) override {
    Note("KeyUp " + std::to_string(key));
    return 1;
  }
  int OnChar(int ch) override {
    Note("Char " + std::to_string(ch));
    return 1;
  }
  int OnLButtonDown(int /*x*/, int /*y*/) override {
    Note("Down");
    pressed = 1;
    return 1;
  }
  int OnLButtonUp(int /*x*/, int /*y*/) override {
    Note("Up");
    if (pressed != 0 && checkOnRelease) checked = 1;
    if (pressed != 0 && clickOnRelease) NotifyClick();
    pressed = 0;
    return 1;
  }
  int OnMouseMove(int /*x*/, int /*y*/) override {
    Note("Move");
    return 1;
  }
  int OnRButtonDown(int /*x*/, int /*y*/) override {
    Note("RDown");
    return 1;
  }
  int Copy(char* buffer, int size) override {
    if (copyText.empty()) return 0;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", copyText.c_str());
    return 1;
  }
  int Paste(const char* text, int length) override {
    pasted.assign(text, static_cast<size_t>(length));
    return 1;
  }
  int CanFocus() override { return canFocus; }
  int WantsKeys() override { return wantsKeys; }
  void SetChecked(int c) override { checked = c; }
  int IsChecked() override { return checked; }
  void SetCanFocus(int f) { canFocus = f; }
  void SetWantsKeys(int w) { wantsKeys = w; }
  void SetOnClickText(const char* text) { onClick = text; }

  void Note(const std::string& call) {
    calls.push_back(call);
    if (journal != nullptr) journal->push_back(std::string(GetName().Narrow()) + " " + call);
  }
  bool Called(const std::string& call) const { return std::count(calls.begin(), calls.end(), call) > 0; }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }

  GWideString className;
  std::vector<std::string> calls;
  std::vector<std::string>* journal = nullptr;
  int hidden = 0;
  int disabled = 0;
  int pressed = 0;
  int focusedFlag = 0;
  int checked = 0;
  int keyResult = 0;
  bool checkOnRelease = false;
  bool clickOnRelease = true;
  std::string copyText;
  std::string pasted;
};

// A look with one sprite of one colour; its bounds are the sprite's.
class ProbeLook : public GCAnimator {
 public:
  ProbeLook(GBitmapStore* store, int left, int top, int width, int height, uint32_t colour) {
    const int slot = store->GetSlots()->Put(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0,
                                            nullptr, nullptr, -1);
    GImage* image = store->GetSlots()->GetImage(slot);
    uint8_t* const pixels = image->GetPixels();
    const int pitch = image->GetPitch();
    for (int row = 0; row < height; ++row) {
      uint8_t* p = pixels + row * pitch;
      for (int col = 0; col < width; ++col, p += 3) {
        p[0] = static_cast<uint8_t>(colour);
        p[1] = static_cast<uint8_t>(colour >> 8);
        p[2] = static_cast<uint8_t>(colour >> 16);
      }
    }
    sprite.frame = GFixed::FromInt(store->GetFixedCount() + slot);
    sprite.drawMode = 0;
    bounds.SetPosSize(0, 0, width, height);
    region = bounds;
    SetPos(left, top);
  }
  void AttachToLayer(GSpriteLayer* layer) override {
    layer->AddSprite(&sprite);
    ++attachCount;
  }
  void DetachFromLayer(GSpriteLayer* layer) override { layer->RemoveSprite(&sprite); }
  void SetState(int state) override {
    if (frozen != 0) return;
    lookState = static_cast<int16_t>(state);
    sprite.visible = state == 0 || state == 2 ? 0 : 1;
  }
  void Update() override {}
  int IsFinished() override { return 1; }
  void SetPos(int px, int py) override {
    GCAnimator::SetPos(px, py);
    sprite.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  }

  GSprite sprite;
  int attachCount = 0;
};

// Reads the common keys of a "PROBE" control and its look from the dialog file.
inline GBaseControl* CreateProbe(GDataset* node, GBaseApp*) {
  auto* control = new ProbeControl;
  control->SetName(node->GetAttributeString("Name", ""));
  control->SetGroup(node->GetAttributeInt("Group", 0));
  control->SetOnClick(node->GetAttributeString("OnClick", "").Narrow());
  control->SetDblClick(node->GetAttributeInt("DblClick", 0));
  control->SetCanFocus(node->GetAttributeInt("CanFocus", 1));
  control->SetWantsKeys(node->GetAttributeInt("WantsKeys", 0));
  control->className = node->GetAttributeString("ClassName", "");
  control->checked = node->GetAttributeInt("Checked", 0);
  control->disabled = node->GetAttributeInt("Disabled", 0);
  if (GDataset* look = node->Child("Animator")) {
    control->SetAnimatorClass(look->GetAttributeString("Class", "").Narrow());
  }
  return control;
}

inline GCAnimator* CreateProbeLook(GDataset* node, GBaseApp* core, GBaseControl*) {
  return new ProbeLook(core->GetBitmapStore(), node->GetAttributeInt("Pos_x", 0),
                       node->GetAttributeInt("Pos_y", 0), node->GetAttributeInt("Width", 10),
                       node->GetAttributeInt("Height", 10),
                       static_cast<uint32_t>(node->GetAttributeInt("Colour", 0xFFFFFF)));
}

// Registers "PROBE" (default look "ProbeLook") and, for the popup rule, a
// probe whose class name is given by "ClassName".
inline void RegisterProbes() {
  GControlFactory::Instance().RegisterControl("PROBE", "ProbeLook", CreateProbe);
  GControlFactory::Instance().RegisterAnimator("ProbeLook", CreateProbeLook);
}

// A listener that records what it is offered and answers with `result`.
class RecordingListener : public GControlListener {
 public:
  RecordingListener(std::vector<std::string>* journal, std::string name, int result)
      : journal(journal), name(std::move(name)), result(result) {}
  int OnControlEvent(GDialog* /*dialog*/, GDialogData* /*data*/, GBaseControl* control,
                     GBaseControl* group) override {
    journal->push_back(name + " click " + control->GetName().Narrow() +
                       (group != nullptr ? std::string(" in ") + group->GetName().Narrow() : ""));
    return result;
  }
  int OnNotify(GDialog*, GDialogData*, GBaseControl* control, GBaseControl* /*group*/) override {
    journal->push_back(name + " notify " + control->GetName().Narrow());
    return result;
  }
  int OnDialogEvent(GDialog*, GDialogData*, int a, int b) override {
    journal->push_back(name + " event " + std::to_string(a) + "," + std::to_string(b));
    return result;
  }

  std::vector<std::string>* journal;
  std::string name;
  int result;
};

// Makes "Pass" (answers 0) and "Take" (answers 1) listeners; other names
// are unknown.
class RecordingListenerFactory : public GListenerFactory {
 public:
  void SetOwner(GBaseApp*) override {}
  GControlListener* Create(const char* className) override {
    const std::string name(className);
    if (name == "Pass") return new RecordingListener(&journal, name, 0);
    if (name == "Take") return new RecordingListener(&journal, name, 1);
    return nullptr;
  }
  std::vector<std::string> journal;
};

}  // namespace gui_test
