// Animation descriptions in XML: any text must load or be refused without
// fault, and a loaded animation must play every segment inside its tables.
#include <cstdint>
#include <string>

#include "base/data/GXmlDataset.h"
#include "fuzz/KeyFrameFuzz.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GWideString text;
  text.FromUtf8(std::string(reinterpret_cast<const char*>(data), size).c_str());
  GXmlDataset document;
  if (document.LoadFromText(text) != 1) return 0;
  GNamedKeyFrameAnimator animator;
  if (animator.LoadFromDataset(&document) != 1) return 0;

  PlayEverySegment(animator);
  return 0;
}
