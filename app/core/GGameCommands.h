#pragma once
// The game's commands: what the buttons of the game's dialogs name in their
// command strings beyond the GUI's own (starting and continuing games,
// profiles, skins, sound, the registry values the screensaver reads). Each
// runs at the start of the next frame, on the game application that made it.

#include "gui/command/BuiltInCommands.h"
#include "gui/command/GCommand.h"

class GGameApp;
class GGMenuWndNormalState;
struct GLevelRecord;

// A command on the game application; Execute does nothing (1) without one.
class GGameCommand : public GCommand {
 public:
  int Init(GGameApp* owner);

 protected:
  GGameApp* app = nullptr;
};

#define QUORVEL_GAME_COMMAND(Name)   \
  class Name : public GGameCommand { \
   public:                           \
    int Execute() override;          \
  };

QUORVEL_GAME_COMMAND(GTestDialogCommand)
QUORVEL_GAME_COMMAND(GPlaySoloCommand)
QUORVEL_GAME_COMMAND(GHideFieldCommand)
QUORVEL_GAME_COMMAND(GPlayHtpCommand)
QUORVEL_GAME_COMMAND(GPlayHtpIfFirstCommand)
QUORVEL_GAME_COMMAND(GShowTop10Command)
QUORVEL_GAME_COMMAND(GContinuePlayCommand)
QUORVEL_GAME_COMMAND(GLoadDictionaryCommand)
QUORVEL_GAME_COMMAND(GLoadProfileCommand)
QUORVEL_GAME_COMMAND(GDeleteProfileCommand)
QUORVEL_GAME_COMMAND(GSaveProfileCommand)
QUORVEL_GAME_COMMAND(GPlayDuelCommand)
QUORVEL_GAME_COMMAND(GSendToChatCommand)
QUORVEL_GAME_COMMAND(GConnectionCancelCommand)
QUORVEL_GAME_COMMAND(GClearTopCommand)
QUORVEL_GAME_COMMAND(GReflectProfileCommand)
QUORVEL_GAME_COMMAND(GRestoreLostNameCommand)
QUORVEL_GAME_COMMAND(GUpdateSoundCommand)
QUORVEL_GAME_COMMAND(GSetAbleSCRCommand)
QUORVEL_GAME_COMMAND(GWriteGameDirCommand)
QUORVEL_GAME_COMMAND(GStartDefaultMailerCommand)
#undef QUORVEL_GAME_COMMAND

// A command whose argument is "Solo" or "Duel". Any other argument leaves it
// without a mode: it then does nothing and reports 0.
class GModeCommand : public GGameCommand {
 public:
  static constexpr int kNoMode = -1;
  // 1 for "Solo", 0 for "Duel", kNoMode otherwise.
  void SetMode(const char* argument);
  int GetMode() const { return mode; }

 protected:
  GLevelRecord* Record() const;
  int mode = kNoMode;
};

class GPlayFirstCommand : public GModeCommand {
 public:
  int Execute() override;
};

class GSaveLevelCommand : public GModeCommand {
 public:
  int Execute() override;
};

class GLoadLevelCommand : public GModeCommand {
 public:
  int Execute() override;
};

class GClearProfileCommand : public GModeCommand {
 public:
  int Execute() override;
};

class GLoadResourcesCommand : public GGameCommand {
 public:
  int Init(GGameApp* owner, const char* argument);
  int Execute() override;

 private:
  char text[64] = {};
};

class GSetSkinCommand : public GGameCommand {
 public:
  int Init(GGameApp* owner, const char* argument);
  int Execute() override;

 private:
  char text[16] = {};
};

class GGotoLinkCommand : public GCommand {
 public:
  int Init(const char* link);
  int Execute() override;

 private:
  char text[512] = {};
};

class GFullScreenCommand : public GCommand {
 public:
  // The profile's switch is taken now; a later change is not seen.
  int Init(GGameApp* owner);
  int Execute() override;

 private:
  GGameApp* app = nullptr;
  int fullScreen = 0;
};

class GSwitchScreensaverCommand : public GGameCommand {
 public:
  int Init(GGameApp* owner);
  int Execute() override { return 1; }

 private:
  int flag = 0;
};

// Opens the main menu and enters its own menu state on it.
class GShowMainMenuCommand : public GShowDialogHookCommand {
 public:
  ~GShowMainMenuCommand() override;
  void OnDialogShown(GDialog* dialog, GDialogData* data) override;

 private:
  GGMenuWndNormalState* state = nullptr;
};

// The game-music event of the current interface skin, unless it plays.
void PlaySkinMusic(GGameApp* app);
