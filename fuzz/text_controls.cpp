// Text controls built from a dialog file and fed typed and pasted text, as a
// player, a chat peer or an edited data file can feed them. The input is
// the plain dialog XML (scrambled here as it lies on disk), then a NUL
// byte, then the text: it is typed into every edit key by key, pasted into
// it, set into every label and added line by line to every column.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "fuzz/AbsolutePaths.h"
#include "fuzz/FontFixtures.h"
#include "graphics/font/GFallbackFaces.h"
#include "graphics/font/GBmpFontManager.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogData.h"
#include "gui/controls/GListBox.h"
#include "gui/text/GTextColumn.h"
#include "gui/text/GTextEdit.h"
#include "gui/text/GTextLabel.h"
#include "host/test/w32test.h"
#include "host/window/w32keys.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

constexpr const char* kFonts =
    "<FontManager CurrentDir='strips' CurrentFontName='Main'>"
    "<Font FontName='Main' FontIndex='1'><CodePage Symbols='ABC?' BaseSymbol='?'/></Font>"
    "<Font FontName='Named'><CodePage Symbols='0123456789'/></Font></FontManager>";

// A core for the whole run with a store large enough for text images and a
// font list of the fixture strips; never destroyed, as that would empty
// the registries. Its queue is dropped after each input.
class FuzzCore : public gui_test::TestCore {
 public:
  FuzzCore() {
    delete log;
    log = new GHtmlLog("/dev/null");
    delete bitmapStore;
    bitmapStore = fuzz::StoreWithNamedStrip(600);
    const int slot = bitmapStore->GetSlots()->Put(8, 8, 0, 2, nullptr, nullptr, -1);
    greyBackground = static_cast<int16_t>(bitmapStore->GetFixedCount() + slot);
    bmpFontManager = GBmpFontManager::Create(bitmapStore);
    fonts.LoadFromText(GWideString(kFonts));
    bmpFontManager->LoadFromDataset(fonts.Child("FontManager"),
                                    GWideString((fuzz::Folder().string() + "/").c_str()));
  }
  void Forget() {
    delete invoker;
    invoker = new GCommandInvoker;
    w32test::ResetMessageBoxes();
  }

 private:
  GXmlDataset fonts;
};

FuzzCore& Core() {
  // Held for the whole run through a volatile pointer: an optimiser drops a
  // static that is never read, and LeakSanitizer then counts the folder lost.
  static quorvel_test::TempFolder* volatile folder = [] {
    fuzz::PrepareFontFolder();
    auto* made = new quorvel_test::TempFolder;
    std::filesystem::create_directories("skin");
    return made;
  }();
  static FuzzCore* core = new FuzzCore;
  (void)folder;
  return *core;
}

void Feed(GBaseControl* control, const std::string& text, int depth) {
  if (control == nullptr || depth > 4) return;
  const GWideString wide = GTextEdit::DecodePaste(text.data(), static_cast<int>(text.size()));
  if (auto* edit = dynamic_cast<GTextEdit*>(control)) {
    edit->Focus();
    static const int kKeys[] = {VK_BACK, VK_DELETE, VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_RETURN};
    for (size_t i = 0; i < text.size() && i < 200; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c % 5 == 0) edit->OnKeyDown(kKeys[c % 7]);
      edit->OnChar(c);
    }
    edit->Paste(text.data(), static_cast<int>(text.size()));
    for (int key : {VK_HOME, VK_RIGHT, VK_DELETE, VK_END, VK_LEFT, VK_BACK, VK_RETURN}) edit->OnKeyDown(key);
    edit->OnLButtonDown(10, 10);
    for (int i = 0; i < 25; ++i) edit->Update();
    edit->GetText();
  } else if (auto* column = dynamic_cast<GBaseTextColumn*>(control)) {
    column->AddItem(wide);
    const GArray<GWideString> words = wide.Split(GWideString(" "));
    for (int i = 0; i < words.Count() && i < 300; ++i) column->AddItem(*words.At(i));
    column->Update();
    column->Refresh();
    for (int delta : {1, 3, -2, 40000, -40000}) {
      column->MoveSelection(delta);
      column->Scroll(delta);
    }
    column->OnKeyDown(VK_DOWN);
    column->OnLButtonDown(20, 20);
    column->RemoveItem(0);
    column->Refresh();
  } else if (auto* label = dynamic_cast<GTextLabel*>(control)) {
    label->SetText(wide);
    label->GetText();
  } else if (auto* group = dynamic_cast<GBaseGroupControl*>(control)) {
    for (int i = 0; i < group->GetChildCount(); ++i) Feed(group->GetChild(i), text, depth + 1);
    group->OnKeyDown(VK_DOWN);
    group->OnLButtonDown(20, 20);
    group->OnLButtonUp(20, 20);
  }
}

}  // namespace

// fontconfig keeps blocks of its configuration and caches where leak
// checking does not find them: now and then a character looked up for the
// first time shows some as lost (288 bytes), even with the configuration
// loaded before the first input.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::KeepPathsAbsolute(argc, argv);  // the first input changes the working folder
  // Its configuration loads on the first character the fonts lack: done
  // here, that load's time is no input's.
  GFallbackFaces::Instance().FaceFor(U'\u4e2d');
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  FuzzCore& core = Core();
  const auto* bytes = reinterpret_cast<const char*>(data);
  const size_t cut = static_cast<size_t>(std::find(bytes, bytes + size, '\0') - bytes);
  std::string xml(bytes, cut);
  const std::string text = cut < size ? std::string(bytes + cut + 1, size - cut - 1) : std::string();
  UnscrambleBytes(&xml[0], nullptr, xml.size(), 219);
  std::filesystem::create_directories("skin");
  std::ofstream("skin/t.xml", std::ios::binary).write(xml.data(), static_cast<std::streamsize>(xml.size()));
  auto dialog = std::make_unique<GDialog>();
  if (dialog->Open(&core, "t.xml") != 0) {
    dialog->SetStateAppear();
    GDialogData* controls = dialog->GetControlData();
    for (int i = 0; i < controls->GetControlCount(); ++i) Feed(controls->GetControl(i), text, 0);
    dialog->OnChar('x');
    dialog->OnKeyDown(VK_RETURN);
    dialog->Update();
    dialog->SetStateDisappear();
  }
  dialog.reset();
  core.Forget();
  return 0;
}
