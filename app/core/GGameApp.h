#pragma once
// The game's application object: the GUI core with everything the game keeps
// for the whole run (profiles, top-ten tables, the three field
// configurations, sound and its schemes, the players' pictures, the skin
// colours and the processor-speed verdict). The main window's creation hook
// makes and initialises it; the dialog stack owns it. Start-up never stops
// for missing data: each step that cannot find its files says so in the log
// and the game goes on with what it has.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/GProfileStore.h"
#include "app/core/GTopScores.h"
#include "app/online/GChatInput.h"
#include "app/online/GMultiplayerClient.h"
#include "base/containers/GArray.h"
#include "base/data/GXmlDataset.h"
#include "game/config/GGameConfig.h"
#include "gui/core/GBaseApp.h"
#include "platform/core/CpuSpeed.h"

class GDialogStack;
class GGameForm;
class GMusicScheme;
class GOggMusicPlayer;
class GSfxScheme;
class GSoundBank;
class GSoundEngine;
class GSprite;

// The registry key the game shares with its screensaver.
constexpr const char* kScreenSaverKey = "SOFTWARE\\Tervanik\\Quorvel\\ScreenSaver\\";

// 1 when the registry says the screensaver is enabled ("ScreenSaverIsAble" = "True").
int IsScreenSaverEnabled();

class GGameApp : public GBaseApp {
 public:
  static constexpr const char* kGameFolder = "800x600/Game";
  static constexpr const char* kInterfaceFolder = "800x600/Interface";
  static constexpr int kBuiltInAvatars = 25;
  static constexpr int kInterfaceFirst = 2000;
  static constexpr int kInterfaceLast = 3000;
  static constexpr int kParticleFirst = 3000;
  static constexpr int kParticleLast = 3500;

  // 1 until the first skin change that gets past the profile lock.
  static int firstSkinChange;

  static GGameApp* Create(GDialogStack* window);
  GGameApp();
  ~GGameApp() override;

  using GBaseApp::Init;
  virtual int Init(GDialogStack* window);

  // Reads "levels.xml" itself when Init has let it go.
  int ReadOpenScreenSaverScore();
  void SetFastCpu(int flag) { fastCpu = flag; }
  int IsFastCpu() const { return fastCpu; }
  int ChangeSkin(int skin, int bubbleSet);
  int ApplyProfileSkin();
  void SetSkinFolder(int n);
  std::string GetCommonSkinFolder() const;
  int LoadInterfaceBitmaps();
  int LoadParticleBitmaps();
  void LockProfile() { profileLock = 1; }
  void UnlockProfile() { profileLock = 0; }
  int IsProfileLocked() const { return profileLock; }
  void LoadTopScores();
  void SubmitScoreAndSave(int score);
  void SaveTopScores();
  void LoadUserPictures();
  void LoadUserPicture(int n);
  // The bitmap-store index of avatar n: 0..24 built in, 25 + k the players'
  // picture record k; -1 when there is none or record k is damaged.
  int GetAvatarImageIndex(int n) const;
  void SetAvatarSprite(GSprite* sprite, int n) const;

  GProfileStore& GetProfileStore() { return profiles; }
  GTopScores& GetTopScores() { return topScores; }
  GGameForm* GetGameForm() const { return gameForm; }
  void SetGameForm(GGameForm* form) { gameForm = form; }
  GGameConfig& GetConfig(int i) { return configs[i]; }
  GSoundEngine* GetSoundEngine() const { return soundEngine.get(); }
  GSoundBank* GetEffectBank() const { return effectBank; }
  GOggMusicPlayer* GetMusicPlayer() const { return musicPlayer; }
  GSfxScheme* GetSfxScheme() const { return sfxScheme.get(); }
  GMusicScheme* GetMusicScheme() const { return musicScheme.get(); }
  GChatInput* GetChatInput() const { return chatInput.get(); }
  GMultiplayerClient& GetMultiplayerClient() { return multiplayer; }
  GAppFlashListener& GetAppFlashListener() { return appFlashListener; }
  const char* GetProfileFolder() const { return profileFolder.c_str(); }
  int GetOpenScreenSaverScore() const { return openScreenSaverScore; }
  int GetScreenSaverEnabled() const { return screenSaverEnabled; }
  void SetScreenSaverEnabled(int flag) { screenSaverEnabled = flag; }
  int IsOffline() const { return offline; }
  void SetOffline(int flag) { offline = flag; }
  int16_t GetSelectedAvatar() const { return selectedAvatar; }
  void SetSelectedAvatar(int id) { selectedAvatar = static_cast<int16_t>(id); }
  int GetAvatarCount() const { return kBuiltInAvatars + userPictures.Count(); }
  GWideString& GetEditedProfileName() { return editedProfileName; }
  uint32_t GetSkinColour(int skin) const { return skinColours[skin % 3]; }
  // The window's software cursor, given by the window that has one.
  void SetCursorSprite(GSprite* sprite) { cursor = sprite; }
  GSprite* GetCursorSprite() const { return cursor; }
  // Runs a made command at once instead of queueing it; its result, or 0
  // when it could not be made.
  int RunCommandNow(const char* name, const char* arguments);
  // Tells the player which file of the installation is missing or damaged
  // (once, in one box) and ends the program.
  void OnDamagedFile(const char* path, const char* message) override;
  // The dictionary's text for `key`, or `fallback` when it has none.
  GWideString DictionaryText(const char* key, const char* fallback) const;
  // Tells the player in the Alert box, once a run, that the progress could
  // not be written into the profile folder; the game goes on.
  void ReportSaveFailure();
  // The same for the settings kept in the registry's folder: once a run,
  // whatever else was told; the settings stay in force for this run.
  void ReportSettingsSaveFailure();

 protected:
  // The verdict from the clock counted since StartCore began, against the
  // threshold in "levels.xml" (800 MHz without one). Called before the first
  // dialog that asks IsFastCpu.
  void EstimateProcessor();
  // "levels.xml" and "skins.xml" are read once by StartCore for every
  // reader of the start-up; this lets them go.
  void ReleaseGameFiles();
  // The start the game and the screensaver share: the profile folder (made
  // when missing), the core with the game's command and listener factories,
  // then "levels.xml" and "skins.xml" and the skin colours; it starts the
  // processor-speed count that EstimateProcessor ends. Returns the
  // core's result; `ready` is false, and nothing after the core ran, when
  // the core stopped early or has no log or bitmap store.
  int StartCore(GDialogStack* mainWindow, bool& ready);

 private:
  // Reports the first packed picture file the bitmap store could read only
  // in part.
  void CheckPictureFiles();
  // Removes what saves of a game that ended half-way left: the temporaries
  // of the profiles file, the top-ten file, the players' pictures and the
  // registry whose writer is gone.
  void RemoveStaleTemporaries();
  // Loads "fonts.xml" of the common skin folder; a file that cannot be read
  // is reported as damaged.
  void LoadFonts();
  // The game's own XML file `name`, or null when it cannot be read.
  std::unique_ptr<GXmlDataset> ReadGameFile(const char* name) const;
  void ReadSkinColours();
  void LoadFieldConfigs();
  void StartSound();
  // 1 when the lobby's player and movie started.
  int StartOnlinePlay();
  void RecolourGreyVeil(int skin);
  int ReloadFolder(const char* folder, int first, int last);
  std::string GamePath(const char* name) const;
  std::string PictureFolder() const;
  // The Alert box of a failed save: the dictionary's text for `key` (else
  // `fallback`) with `folder` in place of its "%s".
  void TellNotSaved(const char* key, const char* fallback, std::string folder) const;
  // Says in the log how the profiles file was read, and tells the player of
  // a damaged one (what was lost, where it is kept) in the Alert box.
  void ReportProfilesLoad(GProfileStore::LoadResult result);
  // Reads the top-ten file into `tables`; a damaged one, kept aside by then,
  // is told in the log and the Alert box, once until a save replaces it.
  void CheckTopTen(GTopScores& tables);
  // What the Alert box says of a damaged file: the dictionary's text for
  // `key` (else `fallback`) with the file's path and then `values` in place
  // of its "%s" markers.
  struct DamageTold {
    const char* key = "";
    const char* fallback = "";
    std::vector<std::string> values;
  };
  // Shows it, followed by where the file is kept.
  void TellDamagedSave(const DamageTold& told, const DamagedSave& damage) const;

  GDialogStack* window = nullptr;
  GSprite* cursor = nullptr;
  GTopScores topScores;
  int32_t openScreenSaverScore = 0;
  int32_t screenSaverEnabled = 0;
  int32_t offline = 1;
  bool saveFailureTold = false;
  bool settingsFailureTold = false;
  // Whether the top-ten file was read this run, and whether it was found
  // damaged and told since the last save.
  bool topTenChecked = false;
  bool topTenDamageTold = false;
  int16_t selectedAvatar = 0;
  GWideString editedProfileName;
  // Named even when it cannot be made, so that saves fail there and say where.
  std::string profileFolder;
  GArray<int32_t> userPictures;
  std::unique_ptr<GSoundEngine> soundEngine;
  GSoundBank* effectBank = nullptr;
  GOggMusicPlayer* musicPlayer = nullptr;
  std::unique_ptr<GSfxScheme> sfxScheme;
  std::unique_ptr<GMusicScheme> musicScheme;
  uint32_t skinColours[3] = {0x808080, 0x808080, 0x808080};
  GGameConfig configs[3];
  GProfileStore profiles;
  std::unique_ptr<GChatInput> chatInput;
  GMultiplayerClient multiplayer;
  GAppFlashListener appFlashListener;
  int32_t particleBitmapsLoaded = 0;
  int32_t profileLock = 0;
  GGameForm* gameForm = nullptr;
  int32_t fastCpu = 1;
  CpuClockMeter cpuClock;
  std::unique_ptr<GXmlDataset> levelsFile;
  std::unique_ptr<GXmlDataset> skinsFile;
};
