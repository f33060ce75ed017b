#pragma once
// The game form's two banner labels and two banner buttons. While a duel
// runs without an opponent (mode 1) the labels show two pairs of dictionary
// texts in turn, switching every 5 seconds, with one button shown at a time;
// in the completed mode (3) the labels wait for the form's text; off (0)
// hides everything. Missing controls are skipped one by one.

#include <cstdint>

#include "base/text/GWideString.h"
#include "game/field/GStopwatch.h"

class GBaseControl;
class GDictionary;

class GBannerRotator {
 public:
  enum Mode { kOff = 0, kRotating = 1, kCompleted = 3 };
  static constexpr float kPeriodMs = 5000.0f;

  void Init(GBaseControl* label1, GBaseControl* label2, GBaseControl* button1, GBaseControl* button2,
            GDictionary* dictionary);
  void SetMode(int mode);
  // Once per frame; allocates nothing.
  void Update();
  void SetText(int index, const GWideString& text);
  int GetMode() const { return mode; }
  int GetSetIndex() const { return setIndex; }

 private:
  void ShowPair(int pair);
  static void HideButton(GBaseControl* button);
  static void ShowButton(GBaseControl* button);

  uint8_t mode = kOff;
  int16_t setIndex = 0;
  GStopwatch stopwatch;
  GBaseControl* labels[2] = {};
  GBaseControl* buttons[2] = {};
  GWideString texts[2][2];
};
