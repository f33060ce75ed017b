#include "app/core/GGameApp.h"

#include <cstdio>
#include <cstring>

#include "app/core/GGameCommandFactory.h"
#include "app/core/GSchemes.h"
#include "app/core/GUserListenerFactory.h"
#include "app/core/UserPictures.h"
#include "app/looks/G_SLBlymalo.h"
#include "base/data/GDictionary.h"
#include "base/data/GXmlDataset.h"
#include "base/text/TextRoutines.h"
#include "graphics/font/GBmpFontManager.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/command/GCommand.h"
#include "gui/command/GCommandArgs.h"
#include "gui/command/GStdCommandFactory.h"
#include "gui/dialog/GDialogStack.h"
#include "host/files/w32registry.h"
#include "host/system/w32time.h"
#include "host/window/EndRequest.h"
#include "platform/core/CpuSpeed.h"
#include "platform/files/DamagedFile.h"
#include "platform/files/DataFolder.h"
#include "platform/files/GRegistryKey.h"
#include "platform/files/PlatformUtils.h"
#include "platform/files/RecordFiles.h"
#include "platform/log/GHtmlLog.h"
#include "platform/sound/GSoundEngine.h"

namespace {

constexpr uint8_t kScrambleKey = 219;

}  // namespace

int GGameApp::firstSkinChange = 1;

int IsScreenSaverEnabled() {
  GRegistryKey key;
  key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, false, true);
  char value[32] = {};
  // One byte short of the buffer, so the text always ends.
  key.ReadBinary("ScreenSaverIsAble", value, sizeof value - 1);
  return std::strcmp(value, "True") == 0 ? 1 : 0;
}

GGameApp* GGameApp::Create(GDialogStack* window) {
  auto* app = new GGameApp;
  app->window = window;
  return app;
}

GGameApp::GGameApp() {
  offline = 1;
  random.SetSeed(StartingSeed());
  screenSaverEnabled = IsScreenSaverEnabled();
}

GGameApp::~GGameApp() {
  G_SLBlymalo::SetMovieHost(nullptr, nullptr);
  sfxScheme.reset();
  musicScheme.reset();
  soundEngine.reset();
  chatInput.reset();
}

std::string GGameApp::GamePath(const char* name) const { return std::string(kGameFolder) + "/" + name; }

std::string GGameApp::PictureFolder() const { return UserPictureFolder(profileFolder.c_str()); }

int GGameApp::StartCore(GDialogStack* mainWindow, bool& ready) {
  // The processor's clock is counted while the pictures load.
  cpuClock.Start();
  window = mainWindow;
  const bool folderMade = MakeDataFolder(profileFolder, "Tervanik", "Quorvel\\PROFILES", 1) != 0;
  auto* gameCommands = new GGameCommandFactory;
  auto* gameListeners = new GUserListenerFactory;
  gameCommands->SetOwner(this);
  gameListeners->SetOwner(this);
  gameForm = nullptr;
  const int result = GBaseApp::Init(mainWindow, gameCommands, gameListeners, nullptr, nullptr);
  // A core that stopped early did not take the factories.
  if (commandFactory != gameCommands) delete gameCommands;
  if (listenerFactory != gameListeners) delete gameListeners;
  ready = result != 0 && log != nullptr && bitmapStore != nullptr;
  if (!ready) return result;
  // Saves go on failing there, each telling the player where.
  if (!folderMade) log->Error("The profile folder %s cannot be made", profileFolder.c_str());
  CheckPictureFiles();
  levelsFile = ReadGameFile("levels.xml");
  skinsFile = ReadGameFile("skins.xml");
  ReadSkinColours();
  profiles.SetFolder(profileFolder.c_str());
  profiles.SetSaveFailureHandler([this] { ReportSaveFailure(); });
  return result;
}

int GGameApp::Init(GDialogStack* mainWindow) {
  // Asked to end while loading (a desktop's logout): the start-up stops at
  // the next step, nothing of the player's having changed yet. The window
  // may have taken a while to come; the log and the pictures take longer.
  auto ending = [] { return host::EndRequested(); };
  if (ending()) return 0;
  bool ready = false;
  const int result = StartCore(mainWindow, ready);
  if (!ready) return result;
  // The profiles may be rewritten from here on: an end must let them be.
  host::EndByClosingFromNow();
  RemoveStaleTemporaries();
  ReportProfilesLoad(profiles.LoadProfiles());
  SetSkinFolder(profiles.iCurrSkin + 1);
  LoadFonts();
  if (ending()) return 0;
  MakeGreyBackground(0);
  const int online = StartOnlinePlay();
  LoadFieldConfigs();
  if (ending()) return 0;
  // Before the skin's dialogs, which ask for the verdict.
  EstimateProcessor();
  if (ending()) return 0;
  if (profiles.GetDefaultName().IsEmpty()) {
    ChangeSkin(0, 1);
  } else {
    profiles.LoadCurrentProfile();
    ApplyProfileSkin();
  }
  if (ending()) return 0;
  RunCommand("cmLoadDictionary", "");
  particleBitmapsLoaded = 0;
  StartSound();
  if (ending()) return 0;
  RunCommand("cmUpdateSound", "");
  LoadUserPictures();
  if (ending()) return 0;
  multiplayer.GetFlashPlayer()->AddListener(&appFlashListener);
  // The movie looks made from now on (the preloader's, the intro's) play in
  // the lobby's player; without a working player they have no movie.
  if (online != 0) G_SLBlymalo::SetMovieHost(multiplayer.GetFlashPlayer(), &appFlashListener);
  openScreenSaverScore = ReadOpenScreenSaverScore();
  ReleaseGameFiles();
  RunCommand("cmWriteGameDir", "");
  return result;
}

void GGameApp::RemoveStaleTemporaries() {
  const int removed = profiles.RemoveStaleTemporaries() + RemoveStaleRecordTemporaries(profileFolder.c_str()) +
                      RemoveStaleRecordTemporaries(PictureFolder().c_str()) +
                      host::RemoveStaleRegistryTemporaries();
  if (removed > 0) log->Message("Removed %d temporary file(s) of saves that never ended", removed);
}

void GGameApp::OnDamagedFile(const char* path, const char* message) {
  if (log != nullptr) log->Error("The game's file %s is missing or damaged", path);
  ReportDamagedFile(path, message);
}

void GGameApp::CheckPictureFiles() {
  if (bitmapStore != nullptr && bitmapStore->GetDamagedFile()[0] != '\0')
    OnDamagedFile(bitmapStore->GetDamagedFile(), nullptr);
}

// The font manager's own loading, with one message for the player in place
// of two boxes: without its fonts the game shows no text at all.
void GGameApp::LoadFonts() {
  if (bmpFontManager == nullptr) return;
  const std::string folder = GetCommonSkinFolder();
  const std::string path = folder + "fonts.xml";
  GXmlDataset fonts;
  GDataset* node = fonts.Load(path.c_str(), kScrambleKey) != 0 ? fonts.Child("FontManager") : nullptr;
  if (node == nullptr || bmpFontManager->LoadFromDataset(node, folder.c_str()) == 0)
    OnDamagedFile(path.c_str(), "Could't load fonts");
}

// Without the Flash player or the lobby's movie the game plays offline: the
// client has said why in the Alert box.
int GGameApp::StartOnlinePlay() {
  chatInput = std::make_unique<GChatInput>();
  const int started = multiplayer.Start(window, bitmapStore, log, chatInput.get());
  if (started == 0) log->Error("The online lobby cannot be started: the game plays offline");
  multiplayer.SetChatInput(chatInput.get());
  profiles.SetMultiplayerClient(&multiplayer);
  return started;
}

std::unique_ptr<GXmlDataset> GGameApp::ReadGameFile(const char* name) const {
  auto file = std::make_unique<GXmlDataset>();
  if (file->Load(GamePath(name).c_str(), kScrambleKey) == 0) return nullptr;
  return file;
}

void GGameApp::ReleaseGameFiles() {
  levelsFile.reset();
  skinsFile.reset();
}

void GGameApp::ReadSkinColours() {
  if (skinsFile == nullptr) {
    log->Error("Cannot read %s", GamePath("skins.xml").c_str());
    return;
  }
  GDataset* root = skinsFile->Child("Skins");
  GDataset* shadow = root != nullptr ? root->Child("BGShadowColor") : nullptr;
  if (shadow == nullptr) return;
  const char* const keys[3] = {"Skin1", "Skin2", "Skin3"};
  for (int i = 0; i < 3; ++i) {
    skinColours[i] = static_cast<uint32_t>(ParseHex(shadow->GetAttributeString(keys[i], "").Narrow()));
  }
}

void GGameApp::EstimateProcessor() {
  if (levelsFile == nullptr) {
    log->Error("Cannot read %s", GamePath("levels.xml").c_str());
    return;
  }
  GDataset* root = levelsFile->Child("Levels");
  GDataset* threshold = root != nullptr ? root->Child("CPUMHzThreshold") : nullptr;
  const uint64_t limit =
      threshold != nullptr ? static_cast<uint32_t>(threshold->GetAttributeInt("Value", 0)) : uint64_t{800};
  fastCpu = cpuClock.Finish() > limit ? 1 : 0;
}

int GGameApp::ReadOpenScreenSaverScore() {
  if (levelsFile == nullptr) levelsFile = ReadGameFile("levels.xml");
  if (levelsFile == nullptr) return 0;
  GDataset* root = levelsFile->Child("Levels");
  GDataset* score = root != nullptr ? root->Child("OpenScreenSaverScore") : nullptr;
  return score != nullptr ? score->GetAttributeInt("Value", 0) : 0;
}

void GGameApp::LoadFieldConfigs() {
  const char* const files[3] = {"field1.xml", "field2.xml", "field3.xml"};
  for (int i = 0; i < 3; ++i) {
    GGameConfig& config = configs[i];
    config.SetDefaultConstants(bitmapStore);
    config.LoadConstants(GamePath(files[i]).c_str());
    if (levelsFile != nullptr) config.ParseLevels(levelsFile.get());
    if (skinsFile != nullptr) config.ParseSkins(skinsFile.get());
  }
}

void GGameApp::StartSound() {
  soundEngine = std::make_unique<GSoundEngine>(window != nullptr ? window->GetHwnd() : nullptr);
  soundEngine->Init();
  effectBank = soundEngine->CreateEffectBank(40, "SFX\\");
  musicPlayer = soundEngine->CreateMusicPlayer("MUSIC\\");
  sfxScheme = std::make_unique<GSfxScheme>();
  if (sfxScheme->Init(&profiles, effectBank, "SFX\\scheme.xml") == 0 && effectBank != nullptr)
    log->Error("Cannot read the effect scheme SFX/scheme.xml");
  musicScheme = std::make_unique<GMusicScheme>();
  if (musicScheme->Init(&profiles, musicPlayer, "MUSIC\\scheme.xml") == 0 && musicPlayer != nullptr)
    log->Error("Cannot read the music scheme MUSIC/scheme.xml");
  if (effectBank == nullptr || musicPlayer == nullptr)
    log->Message("No sound device: the game runs silently");
}

// --- skins ---

void GGameApp::SetSkinFolder(int n) {
  if (profileLock != 0) return;
  char folder[256];
  std::snprintf(folder, sizeof folder, "%s/Skin%d/", kInterfaceFolder, n);
  SetSkinPath(folder);
}

std::string GGameApp::GetCommonSkinFolder() const { return std::string(kInterfaceFolder) + "/common_skin/"; }

int GGameApp::ApplyProfileSkin() {
  const int skin = profiles.iCurrSkin;
  const int32_t bubbles[3] = {profiles.iCurrBubleSkin0, profiles.iCurrBubleSkin1, profiles.iCurrBubleSkin2};
  return ChangeSkin(skin, skin >= 0 && skin < 3 ? bubbles[skin] : 0);
}

// The bitmap store would end the program at once when a folder's packed
// files are missing; the game asks first, so that it ends through its main
// loop and keeps the player's progress.
int GGameApp::ReloadFolder(const char* folder, int first, int last) {
  // Asked where the store will look: under the base folder (the game's
  // folder in the screensaver).
  char index[kBaseFolderSize];
  if (!JoinBaseFolder((std::string(folder) + "/bmst.bin").c_str(), index) || GetFileLength(index) <= 0) {
    OnDamagedFile(index, nullptr);
    return 0;
  }
  const int result = bitmapStore->ReloadRange(folder, first, last);
  CheckPictureFiles();
  return result;
}

int GGameApp::ChangeSkin(int skin, int bubbleSet) {
  if (profileLock != 0) return profileLock;
  for (int i = 0; i < 3; ++i) {
    GGameConfig& config = configs[i];
    const int16_t s = static_cast<int16_t>(skin >= 0 && skin < config.skinPaths.Count() ? skin : 0);
    const bool reload = i == 0;
    // Only the first configuration reloads the bubbles; the folder is checked
    // first, so that a missing bubble skin ends the game through its main
    // loop rather than in the bitmap store.
    const std::string index =
        config.skinPaths.Count() > 0 ? (*config.skinPaths.At(s))->Narrow() + std::string("/bmst.bin") : "";
    const bool present = !index.empty() && GetFileLength(index.c_str()) > 0;
    if (reload && !present && !index.empty()) OnDamagedFile(index.c_str(), nullptr);
    config.SelectGraphics(static_cast<int16_t>(skin), static_cast<int16_t>(bubbleSet), i == 0 ? 1 : 2,
                          reload && present ? 1 : 0);
  }
  CheckPictureFiles();
  SetSkinFolder(skin + 1);
  LoadInterfaceBitmaps();
  RunCommand("cmLoadDictionary", "");
  LoadParticleBitmaps();
  RecolourGreyVeil(skin);
  int result = RunCommand("cmChangeSkin", "");
  if (firstSkinChange != 0) {
    firstSkinChange = 0;
    return result;
  }
  RunCommand("cmCloseDialog", "MainMenu");
  result = RunCommand("cmShowMainMenu", "main_menu.xml");
  return result;
}

void GGameApp::RecolourGreyVeil(int skin) {
  if (bitmapStore == nullptr || greyBackground < 0) return;
  GImage* image = bitmapStore->GetImage(greyBackground);
  if (image == nullptr || image->GetPixels() == nullptr) return;
  image->FillColour(skinColours[static_cast<uint16_t>(skin) % 3]);
}

int GGameApp::LoadInterfaceBitmaps() {
  if (bitmapStore == nullptr) return 0;
  bitmapStore->FreeRange(kInterfaceFirst, kInterfaceLast);
  const GWideString folder = GetSkinPath();
  if (ReloadFolder(folder.Narrow(), kInterfaceFirst, -1) == 0) {
    if (log != nullptr) log->Error("Error! Cannot loading resource from interface!");
    return 0;
  }
  if (cursor != nullptr) {
    const int index = bitmapStore->FindByName("CURSOR", 0, -1);
    if (index >= 0) {
      cursor->frame = GFixed::FromInt(index);
      cursor->visible = 1;
    }
  }
  return 1;
}

int GGameApp::LoadParticleBitmaps() {
  if (bitmapStore == nullptr) return 0;
  const std::string folder = std::string(GetSkinPath().Narrow()) + "PARTICLES/";
  if (particleBitmapsLoaded != 0) {
    bitmapStore->FreeRange(kParticleFirst, kParticleLast);
  } else {
    particleBitmapsLoaded = 1;
  }
  return ReloadFolder(folder.c_str(), kParticleFirst, kParticleLast);
}

// --- avatars ---

void GGameApp::LoadUserPictures() {
  const std::string folder = PictureFolder();
  for (int n = 0; UserPictureExists(n, folder); ++n) LoadUserPicture(n);
}

// A picture whose record does not match its header is not shown (logged)
// but keeps its place, empty, so that avatar 25 + n still names record n;
// one loaded before keeps its image. A reloaded picture of another size gets
// a new image rather than a copy past the old one.
void GGameApp::LoadUserPicture(int n) {
  if (bitmapStore == nullptr || n < 0) return;
  GUserPicture picture;
  if (!ReadUserPicture(n, PictureFolder(), picture)) {
    if (log != nullptr) log->Error("The picture %08d.bin of the players is damaged and is not shown", n);
    while (userPictures.Count() <= n) userPictures.Add(-1);
    return;
  }
  while (userPictures.Count() < n) userPictures.Add(-1);
  GImage* image = nullptr;
  if (n < userPictures.Count()) {
    image = bitmapStore->GetImage(*userPictures.At(n));
    if (image != nullptr && (image->width != picture.width || image->height != picture.height))
      image = nullptr;
  }
  if (image == nullptr) {
    const int slot =
        bitmapStore->GetSlots()->Put(static_cast<int16_t>(picture.width),
                                     static_cast<int16_t>(picture.height), 0, 0, nullptr, nullptr, -1);
    if (slot < 0) return;
    const int index = bitmapStore->GetFixedCount() + slot;
    image = bitmapStore->GetImage(index);
    if (n < userPictures.Count()) {
      *userPictures.At(n) = index;
    } else {
      userPictures.Add(index);
    }
  }
  if (image == nullptr || image->GetPixels() == nullptr) return;
  const int rowBytes = picture.width * 3;
  for (int row = 0; row < picture.height; ++row) {
    std::memcpy(image->GetPixels() + row * image->GetPitch(), picture.pixels.data() + row * rowBytes,
                static_cast<size_t>(rowBytes));
  }
}

int GGameApp::GetAvatarImageIndex(int n) const {
  if (n < 0 || bitmapStore == nullptr) return -1;
  if (n < kBuiltInAvatars) {
    const int first = bitmapStore->FindByName("AVATARS", 0, -1);
    return first < 0 ? -1 : first + n;
  }
  const int user = n - kBuiltInAvatars;
  return user < userPictures.Count() ? *userPictures.At(user) : -1;
}

void GGameApp::SetAvatarSprite(GSprite* sprite, int n) const {
  if (sprite == nullptr) return;
  const int index = GetAvatarImageIndex(n);
  if (index < 0) {
    sprite->drawMode = dmOpaque;
    sprite->frame = GFixed::FromInt(0);
    sprite->visible = 0;
    return;
  }
  sprite->drawMode = n < kBuiltInAvatars ? dmPlaneAlpha : dmOpaque;
  sprite->visible = 1;
  sprite->frame = GFixed::FromInt(index);
  sprite->drawnVisible = 0;
}

int GGameApp::RunCommandNow(const char* name, const char* arguments) {
  if (commandFactory == nullptr) return 0;
  GCommand* command = commandFactory->Create(name, arguments);
  if (command == nullptr) return 0;
  const int result = command->Execute();
  delete command;
  return result;
}

GWideString GGameApp::DictionaryText(const char* key, const char* fallback) const {
  const GWideString text = dictionary != nullptr ? dictionary->Lookup(key) : GWideString(key);
  return text == GWideString(key) ? GWideString(fallback) : text;
}
