#pragma once
// The game screen: the dialog on which a solo game or a duel is played. It
// owns the player's field and the opponent's replayed field, their shot
// logs, the bubble sprites, two particle systems and the banner, and listens
// to the player's field: scores and levels go to its labels, finished
// levels to the profile, the level dialogs and the sounds. When it goes it
// saves the level into the profile and the score into the top-ten tables.

#include <cstdint>

#include "app/looks/GBannerRotator.h"
#include "app/online/GMultiplayerClient.h"
#include "app/looks/GTextIndicator.h"
#include "game/field/GField.h"
#include "game/field/GFieldListener.h"
#include "game/particles/GParticleSystem.h"
#include "game/field/GShotLog.h"
#include "game/balls/GSpritePool.h"
#include "gui/dialog/GDialog.h"

class GBaseControl;
class GGameApp;
class GGameConfig;
class GGameForm;
class GParticleEmitter;
struct GLevelRecord;

// The opponent's field reports only its score and its end.
class GOpponentFieldListener : public GFieldListener {
 public:
  void Bind(GGameForm* owner, GBaseControl* scores) {
    form = owner;
    scoreLabel = scores;
  }
  void OnShotsLeftChanged(int16_t) override {}
  void OnShotsPerLineChanged(int16_t) override {}
  void OnLevelChanged(int32_t) override {}
  void OnScoreChanged(int32_t score) override;
  void OnLevelComplete(int32_t level) override;
  void OnLevelFailed() override {}
  void OnLevelStarted() override {}
  void OnReplayShotReady(GShotRecord*) override {}

 private:
  GGameForm* form = nullptr;
  GBaseControl* scoreLabel = nullptr;
};

class GGameForm : public GDialog, public GFieldListener, public GMultiplayerListener {
 public:
  enum Kind { kSolo = 0, kDuel = 1 };
  enum Mode { kOpened = 0, kWaiting = 1, kPlayingSolo = 2, kPlayingDuel = 3 };

  GGameForm();
  ~GGameForm() override;

  int Open(GGameApp* owner, int kind);
  void LoadFields(int kind);
  void NextLevel();
  int StoreLevel(GLevelRecord& record);
  void LoadLevel(const GLevelRecord& record);
  void StopFields();
  // The lobby's answer to a game request: 1 a recorded game, 2 none, 3 no
  // connection. Ignored unless the form waits for one.
  void OnGame(int code) override;
  // The lobby's best player: the first banner line.
  void OnTop(const GWideString& rank, const GWideString& name, const GWideString& score) override;
  void OnOpponentFinished();

  int Update() override;
  int OnLButtonDown(int x, int y) override;
  int OnMouseMove(int x, int y) override;
  int AttachToLayer() override;
  int DetachFromLayer() override;

  void OnShotsLeftChanged(int16_t shotsLeft) override;
  void OnShotsPerLineChanged(int16_t shotsPerLine) override;
  void OnLevelChanged(int32_t level) override;
  void OnScoreChanged(int32_t score) override;
  void OnLevelComplete(int32_t level) override;
  void OnLevelFailed() override;
  void OnLevelStarted() override;
  void OnReplayShotReady(GShotRecord*) override {}

  int GetMode() const { return mode; }
  GField& GetField(int i) { return i == 0 ? field1 : field2; }
  GShotLog& GetShotLog(int i) { return i == 0 ? log1 : log2; }
  int GetOnlineLevel() const { return onlineLevel; }
  GBannerRotator& GetBanner() { return banner; }
  // Whether x (a back-buffer column) lies over the player's field.
  bool OverField(int x) const;

 private:
  void LoadFieldLayout(int kind);
  void BindFields();
  void RequestGame(int level);
  int DrawOnlineLevel();
  void ResetField(GField& field, GGameConfig* config, int level, int score, int points, uint8_t state);
  GBaseControl* Find(const char* name) const;

  GGameConfig* config1 = nullptr;
  GField field1;
  GShotLog log1;
  GGameConfig* config2 = nullptr;
  GField field2;
  GShotLog log2;
  GOpponentFieldListener opponent;
  GSpritePool pool;
  int mode = kOpened;
  GGameApp* app = nullptr;
  GTextIndicator indicator;
  GBaseControl* avatar = nullptr;  // looked up once: its picture is followed every frame
  GBaseControl* levelLabel = nullptr;
  GBaseControl* scoreLabel = nullptr;
  GBaseControl* userName = nullptr;
  GBaseControl* opponentName = nullptr;
  GBaseControl* opponentScore = nullptr;
  GBannerRotator banner;
  int16_t onlineLevel = 0;
  GParticleSystem systemA;
  GParticleSystem systemB;
  GParticleEmitter* cursorEffect = nullptr;
  int lastAvatarFrame = -1;
};
