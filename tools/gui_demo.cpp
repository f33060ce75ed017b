// Opens one dialog holding every kind of button, choice, picture and range
// control of the GUI library on the game's 800x600 window, for looking at
// them and for the whole-program test that drives it with the pointer. It
// runs from the folder the build writes its data to (gui_demo_data): the
// packed pictures, the backdrop, the bitmap font and the dialog file lie in
// its skin folder. Esc or closing the window ends it.
#include <new>

#include "base/GWideString.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/surface/GDibSurface.h"
#include "gui/GBaseApp.h"
#include "gui/GDialog.h"
#include "gui/GDialogStack.h"
#include "platform/AppMain.h"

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
    if (dialog->Open(core, "gui_demo.xml") == 0) {
      delete dialog;
      return false;
    }
    PushDialog(dialog);
    return true;
  }
};

}  // namespace

GAppWindow* NewMainWindow() { return new (std::nothrow) DemoStack; }
