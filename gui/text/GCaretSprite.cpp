/*
 * Blinks a caret sprite and, when no cursor picture is named, builds its image in a dynamic slot
 * of the bitmap store. Init prepares the image and leaves the blink stopped; StartBlink lets
 * Update toggle the visibility. The slot belongs to the sprite, which frees it before making
 * another and on destruction.
 */
#include "gui/text/GCaretSprite.h"

#include <algorithm>
#include <cstring>

#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"

namespace {

constexpr int kCaretPeriod = 10;

}  // namespace

GCaretSprite::~GCaretSprite() { FreeImage(); }

void GCaretSprite::Update() {
  if (blinking == 0) return;
  // With a period of 10 the counter passes it on the 11th call, which toggles the caret.
  if (++counter <= period) return;
  counter = 0;
  visible = static_cast<uint8_t>(visible == 0 && HasImage() ? 1 : 0);
}

void GCaretSprite::Init(GBitmapStore* imageStore, int caretHeight, int cursorIndex, int colour) {
  store = imageStore;
  height = static_cast<int16_t>(std::clamp(caretHeight, 1, 4096));
  frame = GFixed::FromInt(cursorIndex);
  if (cursorIndex == -1) MakeImage(colour);
  counter = 0;
  period = kCaretPeriod;
  blinking = 0;
}

void GCaretSprite::StopBlink() {
  blinking = 0;
  visible = 0;
}

void GCaretSprite::FreeImage() {
  // Only an image made here is freed; the frame of a named cursor picture stays.
  if (store != nullptr && imageSlot >= 0) store->GetSlots()->Free(imageSlot);
  if (imageSlot >= 0) frame = GFixed::FromInt(-1);
  imageSlot = -1;
}

void GCaretSprite::MakeImage(int colour) {
  FreeImage();
  frame = GFixed::FromInt(-1);
  if (store == nullptr) return;
  const int slot = store->GetSlots()->Put(3, height, 0, 2, nullptr, nullptr, -1);
  GImage* image = slot >= 0 ? store->GetSlots()->GetImage(slot) : nullptr;
  // No free slot: the caret has no image and stays hidden.
  if (image == nullptr) return;
  imageSlot = static_cast<int16_t>(slot);
  // Plane value 255 hides a pixel and 0 shows it, so of the three columns only the first, cleared
  // below, is seen.
  std::memset(image->GetPlane(), 255, static_cast<size_t>(image->width) * image->height);
  for (int row = 0; row < image->height; ++row) {
    uint8_t* p = image->GetPixels() + row * image->GetPitch();
    p[0] = static_cast<uint8_t>(colour);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour >> 16);
    image->GetPlane()[row * image->width] = 0;
  }
  // Dynamic slots are numbered after the fixed pictures: with 200 fixed ones, slot 3 is frame 203.
  frame = GFixed::FromInt(store->GetFixedCount() + slot);
  drawMode = dmPlane;
}
