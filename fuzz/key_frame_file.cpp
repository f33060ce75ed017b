// The animation file form: any bytes must load or be refused without fault;
// a loaded animation must play every segment inside its tables, and what it
// saves must load again and save the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/KeyFrameFuzz.h"
#include "graphics/anim/GKeyFrameAnimator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > UINT32_MAX) return 0;
  GKeyFrameAnimator animator;
  if (animator.LoadFromMemory(data, static_cast<uint32_t>(size)) != 1) return 0;
  PlayEverySegment(animator);

  uint8_t* saved = nullptr;
  uint32_t length = 0;
  if (animator.SaveToMemory(&saved, &length) != 1) return 0;
  GKeyFrameAnimator copy;
  if (copy.LoadFromMemory(saved, length) != 1) std::abort();
  uint8_t* again = nullptr;
  uint32_t againLength = 0;
  if (copy.SaveToMemory(&again, &againLength) != 1 || againLength != length ||
      std::memcmp(saved, again, length) != 0)
    std::abort();
  delete[] saved;
  delete[] again;
  return 0;
}
