// Opens the game's 800x600 window with one dialog of text controls: a
// TrueType title, a list box of two TrueType columns (names and scores), a
// TrueType text edit and, when a fonts folder is given, a bitmap-font text
// edit. Type into an edit after clicking it; Ctrl+V pastes. When the window
// closes (or on SIGTERM) each edit's text is printed as "name=TEXT" in UTF-8.
//
//   TEXT_DEMO_FONTS=FOLDER text_demo
//
// FOLDER holds qfont's fonts.xml; its current font draws the bitmap-font
// edit. The dialog file and the log are written to the working folder.
//
// The pictures the dialog shows (panel, edit fields) are drawn here; the
// TrueType face is DejaVu Sans of fonts-dejavu-core.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "base/GDictionary.h"
#include "base/GXmlDataset.h"
#include "base/Scrambling.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/surface/GImage.h"
#include "graphics/sprite/GSpriteList.h"
#include "gui/GBaseApp.h"
#include "gui/GCommandInvoker.h"
#include "gui/GControlFactory.h"
#include "gui/GDialog.h"
#include "gui/GDialogData.h"
#include "gui/GDialogStack.h"
#include "gui/GStdCommandFactory.h"
#include "gui/GTextEdit.h"
#include "platform/AppMain.h"
#include "platform/GHtmlLog.h"

namespace {

const char* fontsFolder = nullptr;

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string DialogText(bool bitmapEdit) {
  const std::string face = kFace;
  std::string xml =
      "<Dialog Name='TextDemo' DefaultControlName='name'>"
      "<Control Type='STATIC LABEL' Name='panel'><Animator ID='PANEL'/></Control>"
      "<Control Type='TEXT LABEL' Name='title'><Animator Class='GStTtfTextLabelAnimator' Pos_x='60' "
      "Pos_y='36' Width='1' Fontsize='22' Color='0xF0F0F0' Fontname='" +
      face +
      "' Caption='~Best players\\nof the week'/></Control>"
      "<Control Type='LIST BOX' Name='list'><Animator/>"
      "<Control Type='TEXT COLUMN' Name='names' ItemIndex='2' "
      "Text='"
      "Ann\\nBoris\\nChlo\xc3\xa9\\n\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9\\nEve\\nFinn\\n"
      "Greta'><Animator Pos_x='60' Pos_y='120' Width='220' Height='150' ItemHeight='25' Fontsize='14' "
      "Color0='0xE0E0E0' ColorBgSel='0x3060A0' ColorFontSel='0xFFFFFF' Fontname='" +
      face +
      "'/></Control>"
      "<Control Type='TEXT COLUMN' Name='scores' ItemIndex='2' "
      "Text='9120\\n8800\\n8450\\n7000\\n6990\\n5100\\n"
      "4000'><Animator Pos_x='280' Pos_y='120' Width='100' Height='150' ItemHeight='25' Fontsize='14' "
      "AlignText='2' Color0='0xE0E0E0' ColorBgSel='0x3060A0' ColorFontSel='0xFFFFFF' Fontname='" +
      face +
      "'/></Control></Control>"
      "<Control Type='TEXTEDIT' Name='name' MaxTextLength='40'><Animator Pos_x='60' Pos_y='320' Width='320' "
      "Height='32' TabLeft='8' TabRight='8' BackGround='EDIT_BG' Fontsize='16' Color0='0x101010' "
      "CursorColor='0x101010' Fontname='" +
      face + "'/></Control>";
  if (bitmapEdit) {
    xml +=
        "<Control Type='TEXTEDIT' Name='code' MaxTextLength='40'><Animator Class='GStBMPTextEditAnimator' "
        "Pos_x='60' Pos_y='380' Width='320' Height='32' TabLeft='8' TabTop='6' BackGround='EDIT_BG' "
        "CursorColor='0x101010' Distance='1' SpaceSize='6'/></Control>";
  }
  return xml + "</Dialog>";
}

// Puts a picture of plain rows into a free slot under the name.
void PutPicture(GBitmapStore* store, const char* name, int width, int height, uint32_t top, uint32_t bottom) {
  const int slot = store->GetSlots()->Put(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, 0,
                                          nullptr, nullptr, -1);
  GImage* image = store->GetSlots()->GetImage(slot);
  if (image == nullptr) return;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = image->GetPixels() + y * image->GetPitch();
    for (int c = 0; c < 3; ++c) {
      const int a = (top >> (8 * c)) & 0xFF, b = (bottom >> (8 * c)) & 0xFF;
      const auto value = static_cast<uint8_t>(a + (b - a) * y / std::max(height - 1, 1));
      for (int x = 0; x < width; ++x) row[x * 3 + c] = value;
    }
  }
  image->SetName(name);
}

// The GUI core with its services made directly: no packed skin files.
class DemoCore : public GBaseApp {
 public:
  explicit DemoCore(GDialogStack* window) {
    mainWindow = window;
    log = new GHtmlLog("text_demo.html");
    bitmapStore = GBitmapStore::CreateEmpty(3000);
    clipArray = GSpriteList::Create(kNumClips);
    rectArray = GDirtyRectList::Create(kNumRects);
    clipboard = new char[kClipboardSize]();
    invoker = new GCommandInvoker;
    commandFactory = new GStdCommandFactory;
    commandFactory->SetOwner(this);
    dictionary = new GDictionary;
    SetSkinPath("text_demo_skin/");
    GControlFactory::Instance().SetOwner(this);
    MakeGreyBackground(0x808080);
    PutPicture(bitmapStore, "PANEL", 800, 600, 0x283848, 0x101820);
    PutPicture(bitmapStore, "EDIT_BG", 320, 32, 0xF4F4F0, 0xD8D8D0);
    if (fontsFolder != nullptr) {
      bmpFontManager = GBmpFontManager::Create(bitmapStore);
      const std::string folder = std::string(fontsFolder) + "/";
      if (bmpFontManager->Load(GWideString("fonts.xml"), GWideString(folder.c_str())) == 0) {
        std::fprintf(stderr, "text_demo: cannot load %sfonts.xml\n", folder.c_str());
      }
    }
  }
};

class TextDemo : public GDialogStack {
 public:
  TextDemo() : GDialogStack(&GDibSurface::CreateBackBuffer) {}

  bool OnCreate() override {
    EnableFrameStats(false);
    SetFrameInterval(30);
    auto* made = new (std::nothrow) DemoCore(this);
    if (made == nullptr) return false;
    SetApp(made);
    std::string xml = DialogText(fontsFolder != nullptr);
    UnscrambleBytes(&xml[0], nullptr, xml.size(), 219);
    std::filesystem::create_directories("text_demo_skin");
    if (FILE* file = std::fopen("text_demo_skin/text_demo.xml", "wb")) {
      std::fwrite(xml.data(), 1, xml.size(), file);
      std::fclose(file);
    }
    auto* dialog = new (std::nothrow) GDialog;
    if (dialog == nullptr || dialog->Open(made, "text_demo.xml") == 0) {
      delete dialog;
      return false;
    }
    PushDialog(dialog);
    return true;
  }

  void OnExit() override {
    GDialog* dialog = GetTopDialog();
    if (dialog == nullptr) return;
    for (const char* name : {"name", "code"}) {
      auto* edit = dynamic_cast<GTextEdit*>(dialog->GetControlData()->FindControl(name));
      if (edit == nullptr) continue;
      const std::unique_ptr<char[]> utf8 = edit->GetText().ToUtf8();
      std::printf("%s=%s\n", name, utf8 != nullptr ? utf8.get() : "");
    }
    std::fflush(stdout);
  }
};

}  // namespace

GAppWindow* NewMainWindow() {
  if (const char* folder = std::getenv("TEXT_DEMO_FONTS")) fontsFolder = folder;
  return new (std::nothrow) TextDemo;
}
