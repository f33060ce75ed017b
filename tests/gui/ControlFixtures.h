#pragma once
// Pieces of the control tests: named images put into the test core's store,
// controls made from dialog XML through the registry, and a listener that
// counts what a control tells it.

#include <memory>
#include <string>
#include <vector>

#include "base/data/GXmlDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GControlEventSink.h"
#include "gui/core/GControlFactory.h"

namespace control_test {

// Puts a width x height image of one colour into the first free slot under
// `name`; type 2 has an opaque plane. Returns its global index.
inline int AddImage(GBitmapStore* store, const char* name, int width, int height, uint32_t colour = 0x808080,
                    uint8_t type = 2) {
  const int slot = store->GetSlots()->Put(static_cast<int16_t>(width), static_cast<int16_t>(height), 0, type,
                                          nullptr, nullptr, -1);
  GImage* image = store->GetSlots()->GetImage(slot);
  image->SetName(name);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      uint8_t* p = image->GetPixels() + row * image->GetPitch() + 3 * col;
      p[0] = static_cast<uint8_t>(colour);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour >> 16);
    }
  }
  if (image->GetPlane() != nullptr) {
    for (int i = 0; i < width * height; ++i) image->GetPlane()[i] = 0;
  }
  return store->GetFixedCount() + slot;
}

// Images named base, base + "1", base + "2", ... one after the other.
inline int AddFrames(GBitmapStore* store, const std::string& base, int count, int width, int height) {
  int first = -1;
  for (int i = 0; i < count; ++i) {
    const std::string name = i == 0 ? base : base + std::to_string(i);
    const int index = AddImage(store, name.c_str(), width, height, 0x202020 * (i + 1));
    if (i == 0) first = index;
  }
  return first;
}

// Records every event a control reports to its sink, and listener calls, in
// one list.
class RecordingSink : public GControlEventSink, public GBaseControlListener {
 public:
  int OnControlEvent(GBaseControl* control) override {
    events.push_back("click " + std::string(control->GetName().Narrow()));
    return 1;
  }
  int Notify(GBaseControl* control) override {
    events.push_back("notify " + std::string(control->GetName().Narrow()));
    return 1;
  }
  void OnClick(GBaseControl* control) override { Told("OnClick", control); }
  void OnFocusGained(GBaseControl* control) override { Told("OnFocusGained", control); }
  void OnFocusLost(GBaseControl* control) override { Told("OnFocusLost", control); }
  void OnPressed(GBaseControl*) override { events.push_back("pressed"); }
  void OnReleased(GBaseControl*) override { events.push_back("released"); }
  void Told(const char* call, GBaseControl* control) {
    events.push_back(call + std::string(" ") + control->GetName().Narrow());
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : events) n += e == event ? 1 : 0;
    return n;
  }
  std::vector<std::string> events;
};

// Makes the first "Control" element of the text through the registry; the
// document must outlive the control.
inline std::unique_ptr<GBaseControl> MakeControl(GXmlDataset& document, const std::string& xml,
                                                 GControlEventSink* sink) {
  if (document.LoadFromText(GWideString(xml.c_str())) != 1) return nullptr;
  return std::unique_ptr<GBaseControl>(
      GControlFactory::Instance().CreateControl(document.Child("Control"), sink));
}

}  // namespace control_test
