#pragma once
// The caret: a sprite that blinks, 11 updates shown and 11 hidden. Without
// a caret bitmap it makes its own image, a line of the caret colour.

#include <cstdint>

#include "graphics/sprite/GSprite.h"

class GBitmapStore;

class GCaretSprite : public GSprite {
 public:
  ~GCaretSprite() override;
  // The blink step.
  void Update() override;

  // A height below 1 is taken as 1. With `cursorIndex` -1 the caret image
  // is made; when no dynamic slot is free the caret has no image and is
  // never shown.
  void Init(GBitmapStore* imageStore, int caretHeight, int cursorIndex, int colour);
  void StartBlink() { blinking = 1; }
  // Stops and hides the caret.
  void StopBlink();
  void FreeImage();
  int IsBlinking() const { return blinking; }
  int GetHeight() const { return height; }
  bool HasImage() const { return frame.ToInt() >= 0; }

 private:
  void MakeImage(int colour);

  int blinking = 0;
  int16_t period = 0;
  int16_t counter = 0;
  GBitmapStore* store = nullptr;
  int16_t height = 1;
  int16_t imageSlot = -1;
};
