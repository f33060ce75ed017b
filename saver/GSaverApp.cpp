/*
 * Starts the shared core, then adds the saver's settings only if it is ready.
 */
#include "saver/GSaverApp.h"

int GSaverApp::Init(GDialogStack* mainWindow) {
  bool ready = false;
  const int result = StartCore(mainWindow, ready);
  if (!ready) return result;
  SetSkinFolder(1);
  MakeGreyBackground(0);
  EstimateProcessor();
  ReleaseGameFiles();
  return result;
}
