#pragma once
// The game application as the screensaver starts it: only what its scene
// needs. No profiles file, fonts file, dictionary, sound, field
// configurations, multiplayer start or registry writes; the skin is always
// the first one. The player's files are never read or written.

#include "app/core/GGameApp.h"

class GSaverApp : public GGameApp {
 public:
  // The profile folder (made when missing, nothing read from it), the game's
  // factories, the GUI core rooted at the game's folder, the skin colours,
  // the processor-speed verdict, skin 1 and the grey background. The core's
  // result: 0 when it could not be made.
  int Init(GDialogStack* window) override;
};
