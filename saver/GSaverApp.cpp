#include "saver/GSaverApp.h"

#include "app/GGameCommandFactory.h"
#include "app/GUserListenerFactory.h"
#include "platform/DataFolder.h"

int GSaverApp::Init(GDialogStack* mainWindow) {
  MakeDataFolder(GetProfileFolderBuffer(), "Tervanik", "Quorvel\\PROFILES", 1);
  auto* gameCommands = new GGameCommandFactory;
  auto* gameListeners = new GUserListenerFactory;
  gameCommands->SetOwner(this);
  gameListeners->SetOwner(this);
  SetGameForm(nullptr);
  const int result = GBaseApp::Init(mainWindow, gameCommands, gameListeners, nullptr, nullptr);
  // A core that stopped early did not take the factories.
  if (commandFactory != gameCommands) delete gameCommands;
  if (listenerFactory != gameListeners) delete gameListeners;
  if (result == 0 || log == nullptr || bitmapStore == nullptr) return result;
  ReadSkinColours();
  EstimateProcessor();
  GetProfileStore().SetFolder(GetProfileFolder());
  SetSkinFolder(1);
  MakeGreyBackground(0);
  return result;
}
