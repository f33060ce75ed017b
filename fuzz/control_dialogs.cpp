// Dialog files of the library's controls (buttons, check boxes, radio
// groups, tab controls, labels, backgrounds, sliders, progress bars and the
// caption looks), given as plain XML and stored scrambled as the game keeps
// them: any text either builds a dialog or is refused, and a built dialog
// takes the pointer all over its area, keys and frame steps without fault.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/data/Scrambling.h"
#include "fuzz/AbsolutePaths.h"
#include "graphics/surface/GImage.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"
#include "host/window/w32keys.h"
#include "host/test/w32test.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// Images the seed dialogs name, one after the other as the looks expect.
void AddImages(GBitmapStore* store) {
  struct Named {
    const char* name;
    int count, width, height;
  };
  const Named images[] = {{"BTN", 3, 60, 20},  {"CB", 6, 16, 16},   {"TRACK", 1, 120, 10},
                          {"THUMB", 1, 8, 16}, {"BAR", 1, 200, 10}, {"CAP", 1, 6, 10}};
  for (const Named& n : images) {
    for (int i = 0; i < n.count; ++i) {
      const int slot = store->GetSlots()->Put(static_cast<int16_t>(n.width), static_cast<int16_t>(n.height),
                                              0, 2, nullptr, nullptr, -1);
      const std::string name = i == 0 ? n.name : n.name + std::to_string(i);
      store->GetSlots()->GetImage(slot)->SetName(name.c_str());
    }
  }
}

// A 24-bit picture for the backgrounds: resource file 12 of the skin folder.
void WriteBackgroundPicture() {
  const int width = 30, height = 20;
  std::string tga(18, '\0');
  tga[2] = 2;
  tga[12] = static_cast<char>(width);
  tga[14] = static_cast<char>(height);
  tga[16] = 24;
  tga.append(static_cast<size_t>(width) * height * 3, '\x40');
  std::ofstream("skin/Data12.dat", std::ios::binary) << tga;
}

class FuzzCore : public gui_test::TestCore {
 public:
  FuzzCore() {
    delete log;
    log = new GHtmlLog("/dev/null");
    AddImages(bitmapStore);
  }
  void Forget() {
    delete invoker;
    invoker = new GCommandInvoker;
    w32test::ResetMessageBoxes();
  }
};

FuzzCore& Core() {
  // Held for the whole run through a volatile pointer: an optimiser drops a
  // static that is never read, and LeakSanitizer then counts the folder lost.
  static quorvel_test::TempFolder* volatile folder = [] {
    setenv("QUORVEL_HEADLESS", "1", 1);  // alerts are recorded, never shown
    auto* made = new quorvel_test::TempFolder;
    std::filesystem::create_directories("skin");
    WriteBackgroundPicture();
    return made;
  }();
  static FuzzCore* core = new FuzzCore;
  (void)folder;
  return *core;
}

void Exercise(GDialog& dialog) {
  dialog.SetStateAppear();
  dialog.SetStateNormal();
  for (int y = 0; y <= 200; y += 25) {
    for (int x = 0; x <= 400; x += 20) {
      dialog.OnMouseMove(x, y);
      dialog.OnLButtonDown(x, y);
      dialog.OnMouseMove(x + 37, y + 3);
      dialog.Update();
      dialog.OnLButtonUp(x + 37, y + 3);
    }
  }
  for (int key : {VK_TAB, VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_SPACE, VK_RETURN}) {
    dialog.OnKeyDown(key);
    dialog.Update();
    dialog.OnKeyUp(key);
  }
  for (int i = 0; i < 5; ++i) dialog.Update();
  dialog.SetStateDisappear();
}

}  // namespace

// The first input makes a folder of the target's own the working folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::KeepPathsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  FuzzCore& core = Core();
  std::string text(reinterpret_cast<const char*>(data), size);
  UnscrambleBytes(text.data(), nullptr, text.size(), 219);
  std::ofstream("skin/f.xml", std::ios::binary) << text;
  auto dialog = std::make_unique<GDialog>();
  if (dialog->Open(&core, "f.xml") != 0) Exercise(*dialog);
  dialog.reset();
  core.Forget();
  return 0;
}
