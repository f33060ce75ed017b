/*
 * Counts a look as playing only in the given state, unfinished.
 */
#include "gui/core/GCommonControl.h"

#include "gui/core/GCAnimator.h"

int GCommonControl::LookPlaying(int state) const {
  return animator != nullptr && animator->GetState() == state && animator->IsFinished() == 0 ? 1 : 0;
}
