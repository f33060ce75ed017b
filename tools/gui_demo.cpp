// Opens one dialog holding every kind of button, choice, picture and range
// control of the GUI library on the game's 800x600 window, for looking at
// them and for the whole-program test that drives it with the pointer. It
// runs from the folder the build writes its data to (gui_demo_data): the
// packed pictures, the backdrop, the bitmap font and the dialog file lie in
// its skin folder. Esc or closing the window ends it.
//
// GUI_DEMO_DIALOG names another dialog file of the skin folder to open
// instead (text_demo.xml: the text controls). When the window closes, the
// text of every text edit of the dialog is printed as "NAME=TEXT" (UTF-8).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "base/text/GWideString.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/surface/GDibSurface.h"
#include "gui/core/GBaseApp.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStack.h"
#include "gui/text/GTextEdit.h"
#include "platform/window/AppMain.h"

namespace {

constexpr const char* kSkin = "800x600/Interface/common_skin/";

class DemoStack : public GDialogStack {
 public:
  DemoStack() : GDialogStack(&GDibSurface::CreateBackBuffer) {}

  bool OnCreate() override {
    EnableFrameStats(false);
    SetFrameInterval(30);
    auto* core = new (std::nothrow) GBaseApp;
    if (core == nullptr) return false;
    SetApp(core);
    if (core->Init(this, nullptr, nullptr, nullptr, "gui_demo.html") == 0) return false;
    core->SetSkinPath(kSkin);
    core->MakeGreyBackground(0x808080);
    core->GetBmpFontManager()->Load(GWideString("fonts.xml"), GWideString(kSkin));
    auto* dialog = new (std::nothrow) GDialog;
    if (dialog == nullptr) return false;
    const char* file = std::getenv("GUI_DEMO_DIALOG");
    if (dialog->Open(core, file != nullptr ? file : "gui_demo.xml") == 0) {
      delete dialog;
      return false;
    }
    PushDialog(dialog);
    return true;
  }

  void OnExit() override {
    GDialog* dialog = GetTopDialog();
    GDialogData* controls = dialog != nullptr ? dialog->GetControlData() : nullptr;
    for (int i = 0; controls != nullptr && i < controls->GetControlCount(); ++i) {
      auto* edit = dynamic_cast<GTextEdit*>(controls->GetControl(i));
      if (edit == nullptr) continue;
      const std::unique_ptr<char[]> utf8 = edit->GetText().ToUtf8();
      std::printf("%s=%s\n", edit->GetName().Narrow(), utf8 != nullptr ? utf8.get() : "");
    }
    std::fflush(stdout);
  }
};

}  // namespace

GAppWindow* NewMainWindow() { return new (std::nothrow) DemoStack; }
