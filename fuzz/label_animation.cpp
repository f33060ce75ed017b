// The animation file that an animated label's description names ("XmlFile"
// of a GAniStaticLabelAnimator), as a user could change it: the plain XML is
// scrambled here as the file lies on disk and the look is made by the
// control factory, which loads it. Every look state is then played until it
// ends or for a while. The seeds are the data set's animation files.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/data/GCfgTree.h"
#include "base/data/Scrambling.h"
#include "fuzz/FuzzFolder.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/looks/GAniStaticLabelAnimator.h"
#include "gui/core/GControlFactory.h"
#include "tests/gui/GuiTestSupport.h"

namespace {

constexpr int kSteps = 80;

// A core whose store holds the label's bitmap "ANI" and a few more frames
// after it for the animation to show; never destroyed, as that would empty
// the registries. Its log goes nowhere.
class FuzzCore : public gui_test::TestCore {
 public:
  FuzzCore() {
    delete log;
    log = new GHtmlLog("/dev/null");
    for (int i = 0; i < 4; ++i) {
      const int slot = bitmapStore->GetSlots()->Put(12, 10, 0, 2, nullptr, nullptr, -1);
      if (i == 0) bitmapStore->GetSlots()->GetImage(slot)->SetName("ANI");
    }
  }
};

FuzzCore& Core() {
  static FuzzCore* core = [] {
    setenv("QUORVEL_HEADLESS", "1", 1);  // alerts are recorded, never shown
    return new FuzzCore;
  }();
  return *core;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 32768) return 0;
  Core();
  std::string file(reinterpret_cast<const char*>(data), size);
  UnscrambleBytes(file.data(), nullptr, file.size(), 219);
  fuzz::WriteFile("label.xml", file.data(), file.size());
  GCfgTree tree;
  tree.values["ID"] = {"ANI"};
  tree.values["XmlFile"] = {(fuzz::Folder() / "label.xml").string()};
  tree.values["Speed"] = {std::to_string(50 + size % 150)};
  tree.values["cpos_x"] = {"40"};
  tree.values["cpos_y"] = {"30"};
  std::unique_ptr<GCAnimator> made(
      GControlFactory::Instance().CreateCfgAnimator("GAniStaticLabelAnimator", &tree, nullptr));
  auto* look = dynamic_cast<GAniStaticLabelAnimator*>(made.get());
  if (look == nullptr) std::abort();
  for (int state = 1; state <= 6; ++state) {
    look->SetState(state);
    for (int step = 0; step < kSteps && look->IsFinished() == 0; ++step) look->Update();
  }
  look->SetState(0);
  return 0;
}
