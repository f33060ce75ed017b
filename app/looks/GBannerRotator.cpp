/*
 * Drives two labels and two buttons from a mode and a stopwatch. Init stores the controls and
 * fetches the texts once, so it must come before SetMode. SetMode sets up the starting look of a
 * mode, and Update then switches text pairs and buttons whenever the period has passed.
 */
#include "app/looks/GBannerRotator.h"

#include "app/core/ControlText.h"
#include "base/data/GDictionary.h"
#include "gui/core/GBaseControl.h"

void GBannerRotator::HideButton(GBaseControl* button) {
  if (button == nullptr) return;
  button->Hide();
  button->Disable();
  SetLookAlpha(button, 0);
}

void GBannerRotator::ShowButton(GBaseControl* button) {
  if (button == nullptr) return;
  button->Reset();
  SetLookAlpha(button, 255);
}

void GBannerRotator::Init(GBaseControl* label1, GBaseControl* label2, GBaseControl* button1,
                          GBaseControl* button2, GDictionary* dictionary) {
  labels[0] = label1;
  labels[1] = label2;
  buttons[0] = button1;
  buttons[1] = button2;
  HideButton(button1);
  HideButton(button2);
  static const char* const kKeys[2][2] = {{"lblBanner11", "lblBanner12"}, {"lblBanner21", "lblBanner22"}};
  for (int pair = 0; pair < 2; ++pair) {
    for (int i = 0; i < 2; ++i) {
      // Without a dictionary the key itself becomes the text.
      texts[pair][i] =
          dictionary != nullptr ? dictionary->Lookup(kKeys[pair][i]) : GWideString(kKeys[pair][i]);
    }
  }
}

void GBannerRotator::ShowPair(int pair) {
  for (int i = 0; i < 2; ++i) SetText(i, texts[pair][i]);
}

void GBannerRotator::SetMode(int newMode) {
  mode = static_cast<uint8_t>(newMode);
  switch (newMode) {
    case kOff:
      for (GBaseControl* label : labels) {
        if (label == nullptr) continue;
        SetControlText(label, " ");
        label->Hide();
      }
      for (GBaseControl* button : buttons) HideButton(button);
      break;
    case kRotating:
      setIndex = 0;
      stopwatch.Start(0);
      ShowPair(0);
      for (GBaseControl* button : buttons) HideButton(button);
      ShowButton(buttons[1]);
      break;
    case kCompleted:
      for (int i = 0; i < 2; ++i) SetText(i, " ");
      break;
    default:
      break;
  }
}

void GBannerRotator::Update() {
  if (mode != kRotating) {
    // Repeated on each call, so a button that other code shows outside the rotating mode is hidden
    // again.
    for (GBaseControl* button : buttons) HideButton(button);
    return;
  }
  if (!(stopwatch.ElapsedMs(0) > kPeriodMs)) return;
  setIndex = static_cast<int16_t>((setIndex + 1) % 2);
  // Restarting from zero drops any overshoot: a switch at 5016 ms is followed by a full period,
  // not one shortened by 16 ms.
  stopwatch.Start(0);
  ShowPair(setIndex);
  for (int i = 0; i < 2; ++i) {
    if (i == setIndex) {
      ShowButton(buttons[i]);
    } else {
      HideButton(buttons[i]);
    }
  }
}

void GBannerRotator::SetText(int index, const GWideString& text) {
  if (index < 0 || index > 1 || labels[index] == nullptr) return;
  SetControlText(labels[index], text);
  // Reset follows the text so that a label hidden by kOff can show it again.
  labels[index]->Reset();
}
