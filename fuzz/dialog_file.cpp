// Dialog files as the dialog builder reads them from a skin folder (scrambled,
// as on disk): any bytes either build a dialog or are refused with a log line,
// and a built dialog takes its states, input and a frame step without fault.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "fuzz/AbsolutePaths.h"
#include "gui/command/GCommandInvoker.h"
#include "gui/dialog/GDialog.h"
#include "host/test/w32test.h"
#include "host/window/w32keys.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

// A core for the whole run: it is never destroyed, as that would empty the
// registries. Its log goes nowhere and its queue is dropped after each input.
class FuzzCore : public gui_test::TestCore {
 public:
  FuzzCore() : TestCore(nullptr, new gui_test::RecordingListenerFactory) {
    delete log;
    log = new GHtmlLog("/dev/null");
  }
  void Forget() {
    delete invoker;
    invoker = new GCommandInvoker;
    static_cast<gui_test::RecordingListenerFactory*>(listenerFactory)->journal.clear();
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
    return made;
  }();
  static FuzzCore* core = new FuzzCore;
  (void)folder;
  return *core;
}

void Exercise(GDialog& dialog) {
  dialog.SetStateAppear();
  for (int x : {5, 60, 300}) {
    dialog.OnMouseMove(x, 5);
    dialog.OnLButtonDown(x, 5);
    dialog.OnLButtonUp(x, 5);
  }
  for (int key : {VK_TAB, VK_RIGHT, VK_SPACE, VK_RETURN, VK_ESCAPE}) {
    dialog.OnKeyDown(key);
    dialog.OnKeyUp(key);
  }
  dialog.OnChar('a');
  dialog.Update();
  dialog.DispatchToListeners(1, 2);
  dialog.SetStateDisappear();
}

}  // namespace

// The first input makes a folder of the target's own the working folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::KeepPathsAbsolute(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Longer files only repeat what short ones reach, more slowly.
  if (size > 8192) return 0;
  FuzzCore& core = Core();
  std::ofstream("skin/f.xml", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto dialog = std::make_unique<GDialog>();
  if (dialog->Open(&core, "f.xml") != 0) Exercise(*dialog);
  dialog.reset();
  core.Forget();
  return 0;
}
