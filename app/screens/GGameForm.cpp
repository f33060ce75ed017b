/*
 * Runs the game screen: it wires two fields to labels, shot logs, particles and the lobby, and
 * switches between the opened, waiting, solo and duel modes. Open loads the dialog and then binds
 * the fields; LoadFields, LoadLevel and NextLevel set them up. Solo play starts at once, while a
 * duel stays in kWaiting until the lobby's answer reaches OnGame. Update advances the fields that
 * the mode allows, and their events come back through the listener methods as label changes,
 * commands and sounds. The seeds, the game request and the sent result share onlineLevel, so it is
 * drawn before any of them.
 */
#include "app/screens/GGameForm.h"

#include <cstdio>
#include <string>

#include "app/core/ControlText.h"
#include "app/core/GGameApp.h"
#include "app/core/GSchemes.h"
#include "base/data/GDictionary.h"
#include "game/config/GGameConfig.h"
#include "game/particles/GParticleEmitter.h"
#include "graphics/sprite/GSprite.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/command/GCommand.h"
#include "gui/command/GStdCommandFactory.h"

namespace {

GWideString Decimal(int value) { return GWideString(value, 10); }

}  // namespace

void GOpponentFieldListener::OnScoreChanged(int32_t score) {
  if (scoreLabel != nullptr) SetControlText(scoreLabel, Decimal(score));
}

void GOpponentFieldListener::OnLevelComplete(int32_t) {
  if (form != nullptr) form->OnOpponentFinished();
}

GGameForm::GGameForm() = default;

GGameForm::~GGameForm() {
  if (app != nullptr) {
    app->RunCommandNow("cmSaveLevel", mode == kPlayingDuel ? "Duel" : "Solo");
    app->SubmitScoreAndSave(field1.GetScore());
    GMultiplayerClient& client = app->GetMultiplayerClient();
    client.RemoveListener(this);
    // The lobby must not fill or send the logs of a form that is gone.
    client.SetShotLogs(nullptr, nullptr);
    // A form that has already taken this one's place stays registered.
    if (app->GetGameForm() == this) app->SetGameForm(nullptr);
  }
  // Detached here because the pool and the particle systems still exist; members are destroyed
  // after this body, and a call from the base destructor would no longer reach this class's
  // override.
  DetachFromLayer();
}

GBaseControl* GGameForm::Find(const char* name) const {
  return const_cast<GGameForm*>(this)->GetControlData()->FindControl(name);
}

// The base Open has to succeed before Find can return controls, so a failure returns 0 with no
// labels or fields bound.
int GGameForm::Open(GGameApp* owner, int kind) {
  const int16_t counts[2] = {2000, 2000};
  pool.Create(2, counts);
  app = owner;
  if (GDialog::Open(owner, kind == kDuel ? "main_form_duel.xml" : "main_form_solo.xml") == 0) return 0;
  indicator.Bind(Find("pbIndicator"), "0", "a");
  avatar = Find("AvatarVolImg");
  levelLabel = Find("txtLevel");
  scoreLabel = Find("txtScores");
  userName = Find("lblUserName");
  const GProfileStore& p = app->GetProfileStore();
  if (userName != nullptr) SetControlText(userName, p.current.name);
  if (levelLabel != nullptr && scoreLabel != nullptr) {
    const GLevelRecord& record = kind == kDuel ? p.duel : p.solo;
    // A stored level 4 is shown as 5; a negative duel level is shown as 1.
    const int level = kind == kDuel && record.level < 0 ? 1 : record.level + 1;
    SetControlText(levelLabel, Decimal(level));
    SetControlText(scoreLabel, Decimal(record.totalScore));
    // The mode is still kOpened, so this update leaves the two unbound fields alone.
    Update();
  }
  if (avatar != nullptr) app->SetAvatarSprite(LookSprite(avatar), p.current.avatarId);
  banner.Init(Find("Baner1"), Find("Baner2"), Find("BanerBtn1"), Find("BanerBtn2"), app->GetDictionary());
  app->SetScreenSaverEnabled(IsScreenSaverEnabled());
  BindFields();
  return 1;
}

void GGameForm::BindFields() {
  const GWideString folder = app->GetSkinPath();
  systemA.Init(app->GetBitmapStore(), folder);
  systemB.Init(app->GetBitmapStore(), folder);
  systemA.SetEnabled(app->IsFastCpu());
  systemB.SetEnabled(app->IsFastCpu());
  config1 = &app->GetConfig(0);
  config2 = &app->GetConfig(1);
  opponentName = Find("lblOponentName");
  opponentScore = Find("txtOpScores");
  // Bound before field2.Init receives it, so that a report made during Init already finds the form
  // and the label.
  opponent.Bind(this, opponentScore);
  field1.Init(app->GetBitmapStore(), &pool, config1, this, &systemA, &systemB, app->GetSfxScheme());
  field1.SetReplay(0);
  field2.Init(app->GetBitmapStore(), &pool, config2, &opponent, &systemA, &systemB, app->GetSfxScheme());
  field2.SetReplay(1);
  field1.SetState(fsStopped);
  field2.SetState(fsStopped);
  mode = kOpened;
  GMultiplayerClient& client = app->GetMultiplayerClient();
  client.SetShotLogs(&log1, &log2);
  // The check keeps the form from being registered twice, which would otherwise deliver the
  // lobby's events twice.
  if (client.HasListener(this) == 0) client.AddListener(this);
  systemA.Init(app->GetBitmapStore(), folder);
  systemB.Init(app->GetBitmapStore(), folder);
  // For this one profile name an emitter starts outside the screen and OnMouseMove then drags it
  // along; otherwise cursorEffect stays null and is skipped there.
  if (app->GetProfileStore().current.name == "Duvuz") {
    cursorEffect = systemB.StartEffect(13, -1, -1);
    if (cursorEffect != nullptr) {
      cursorEffect->SetPosition(-300, -300);
      cursorEffect->Start(1, 2000000000);
    }
  }
}

// The state is set last, so that the field enters it with its level, score and points in place.
// The log is detached first; OnGame attaches one again when a duel starts.
void GGameForm::ResetField(GField& field, GGameConfig*, int level, int score, int points, uint8_t state) {
  field.SetShotLog(nullptr);
  field.ClearSavedState();
  field.SetLevel(static_cast<int16_t>(level));
  field.SetScore(score);
  field.SetLevelPoints(points);
  field.SetState(state);
}

int GGameForm::DrawOnlineLevel() {
  onlineLevel = static_cast<int16_t>(app->GetRandom().NextBelow(10));
  return onlineLevel;
}

// The player's field stands where its kind of game has it: in the middle
// for solo play, at the left beside the opponent's in a duel.
void GGameForm::LoadFieldLayout(int kind) {
  // Only config1 is reloaded here; the opponent's config2 keeps its constants for both kinds.
  const std::string folder = GGameApp::kGameFolder;
  config1->LoadConstants((folder + (kind == kSolo ? "/field1.xml" : "/field1m.xml")).c_str());
}

void GGameForm::LoadFields(int kind) {
  LoadFieldLayout(kind);
  if (kind == kSolo) {
    mode = kPlayingSolo;
    ResetField(field1, config1, 0, 0, 0, fsSoloStart);
    ResetField(field2, config2, 0, 0, 0, fsStopped);
    banner.SetMode(GBannerRotator::kOff);
    return;
  }
  mode = kWaiting;
  DrawOnlineLevel();
  // Each field asks its own config for a seed, but for the same onlineLevel, so the player and the
  // replay are set up for one level.
  field1.SetSeed(static_cast<uint32_t>(config1->GetDuelSeed(onlineLevel)));
  ResetField(field1, config1, 0, 0, 0, fsStopped);
  field2.SetSeed(static_cast<uint32_t>(config2->GetDuelSeed(onlineLevel)));
  ResetField(field2, config2, 0, 0, 0, fsStopped);
  banner.SetMode(GBannerRotator::kOff);
  // Asked last, because OnGame drops an answer that finds the mode not yet kWaiting.
  RequestGame(0);
}

// The opponent's labels leave the screen until a recorded game arrives; the
// wait dialog shows meanwhile and offers to give up waiting.
void GGameForm::RequestGame(int level) {
  for (GBaseControl* label : {opponentName, opponentScore}) {
    GCAnimator* look = label != nullptr ? label->GetAnimator() : nullptr;
    // Negating y hides the label and remembers its place: 40 becomes -40, and OnGame turns it
    // back. The sign test keeps a second request from bringing a hidden label back.
    if (look != nullptr && look->GetPos().y > 0) look->SetPos(look->GetPos().x, -look->GetPos().y);
  }
  app->GetMultiplayerClient().DoGame(onlineLevel, level);
  app->RunCommand("cmShowDialog", "wait_alert.xml");
}

void GGameForm::OnGame(int code) {
  // The first answer changes the mode to kPlayingDuel, so a late or repeated one cannot restart
  // the fields.
  if (mode != kWaiting) return;
  // The player's log starts empty for this level. log2 is not cleared here, since the opponent's
  // field is about to replay from it.
  log1.Clear();
  app->RunCommand("cmCloseDialog", "wait_alert");
  GBaseControl* online = Find("BG_online");
  field1.SetShotLog(&log1);
  field1.SetState(fsDuelStart);
  if (code == kGameArrived) {
    field2.SetShotLog(&log2);
    field2.SetState(fsDuelStart);
    mode = kPlayingDuel;
    banner.SetMode(GBannerRotator::kOff);
    for (GBaseControl* label : {opponentName, opponentScore}) {
      GCAnimator* look = label != nullptr ? label->GetAnimator() : nullptr;
      if (look != nullptr && look->GetPos().y < 0) look->SetPos(look->GetPos().x, -look->GetPos().y);
    }
    if (opponentName != nullptr) SetControlText(opponentName, app->GetMultiplayerClient().GetOpponentName());
    SetLookAlpha(online, 255);
    return;
  }
  // Without a recording the player goes on alone, but the mode is still kPlayingDuel, so that a
  // completed level is sent to the lobby and stored as a duel.
  if (code == 2) field2.SetState(fsStopped);
  mode = kPlayingDuel;
  banner.SetMode(GBannerRotator::kRotating);
  if (opponentName != nullptr) opponentName->Hide();
  if (opponentScore != nullptr) opponentScore->Hide();
  SetLookAlpha(Find("BanerBtn1"), 0);
  SetLookAlpha(Find("BanerBtn2"), 0);
  SetLookAlpha(online, 0);
}

void GGameForm::OnTop(const GWideString& rank, const GWideString& name, const GWideString& score) {
  // Ranks arrive counted from 0: rank 0 with score 500 gives "1. name - 500".
  GWideString line(rank.ToInt() + 1, 10);
  line.Append(". ");
  line.Append(name);
  line.Append(" - ");
  line.Append(score);
  banner.SetText(0, line);
  banner.SetText(1, GWideString());
}

void GGameForm::OnOpponentFinished() {
  // Reached through the opponent's listener. The mode and the player's field are left alone, so
  // the player can finish the level.
  field2.SetState(fsStopped);
  field2.SetShotLog(nullptr);
  banner.SetMode(GBannerRotator::kCompleted);
  banner.SetText(1, app->GetDictionary() != nullptr ? app->GetDictionary()->Lookup("lblBannerCompleted")
                                                    : GWideString("lblBannerCompleted"));
}

// A failed level stopped the particles with the fields; they come back
// with the next level.
void GGameForm::NextLevel() {
  // The comparison with both playing modes makes a call while opened or waiting do nothing at all.
  if (mode == kPlayingSolo || mode == kPlayingDuel) {
    systemA.SetEnabled(app->IsFastCpu());
    systemB.SetEnabled(app->IsFastCpu());
  }
  if (mode == kPlayingSolo) {
    field1.ClearSavedState();
    // Level and score are not reset, so the game carries on from them; only the points of the
    // single level start again at 0.
    field1.SetLevelPoints(0);
    field1.SetState(fsSoloStart);
    banner.SetMode(GBannerRotator::kOff);
    return;
  }
  if (mode != kPlayingDuel) return;
  mode = kWaiting;
  DrawOnlineLevel();
  field1.SetSeed(static_cast<uint32_t>(config1->GetDuelSeed(onlineLevel)));
  field1.SetShotLog(nullptr);
  field1.ClearSavedState();
  field1.SetLevelPoints(0);
  field1.SetState(fsStopped);
  field2.SetSeed(static_cast<uint32_t>(config2->GetDuelSeed(onlineLevel)));
  // The opponent's field follows the player to the same level but keeps its own score and level
  // points.
  ResetField(field2, config2, field1.GetLevel(), field2.GetScore(), field2.GetLevelPoints(), fsStopped);
  banner.SetMode(GBannerRotator::kOff);
  RequestGame(field1.GetLevel());
}

// The form's mode and the record's kind must agree; otherwise the record stays untouched and 0 is
// returned. A duel stores a marker instead of the field's state, because LoadLevel starts a duel
// level afresh and does not read the data.
int GGameForm::StoreLevel(GLevelRecord& record) {
  if (mode == kPlayingSolo && record.mode == 0) {
    record.data = field1.SaveState();
  } else if (mode == kPlayingDuel && record.mode == 1) {
    record.data = "OncePlayed";
  } else {
    return 0;
  }
  record.level = field1.GetLevel();
  record.totalScore = field1.GetScore();
  record.levelScore = field1.GetLevelPoints();
  return 1;
}

// A saved game is resumed on its own kind's layout, also when no new game
// of that kind was set up first (a saved duel is continued with
// cmLoadLevel alone, which must not ask the lobby twice).
void GGameForm::LoadLevel(const GLevelRecord& record) {
  LoadFieldLayout(record.mode == 0 ? kSolo : kDuel);
  if (record.mode == 0) {
    mode = kPlayingSolo;
    field1.SetShotLog(nullptr);
    // ResetField is not used for this field because it would clear the saved state that the start
    // needs.
    field1.SetSavedState(record.data);
    field1.SetLevel(record.level);
    field1.SetScore(record.totalScore);
    field1.SetLevelPoints(record.levelScore);
    field1.SetState(fsSoloStart);
    ResetField(field2, config2, 0, 0, 0, fsStopped);
    banner.SetMode(GBannerRotator::kOff);
    return;
  }
  mode = kWaiting;
  DrawOnlineLevel();
  field1.SetSeed(static_cast<uint32_t>(config1->GetDuelSeed(onlineLevel)));
  // The interrupted duel level is played again from its beginning, so its points are taken off: a
  // total of 1200 with 300 from this level resumes at 900.
  ResetField(field1, config1, record.level, record.totalScore - record.levelScore, 0, fsStopped);
  field2.SetSeed(static_cast<uint32_t>(config2->GetDuelSeed(onlineLevel)));
  ResetField(field2, config2, record.level, 0, 0, fsStopped);
  banner.SetMode(GBannerRotator::kOff);
  RequestGame(record.level);
}

// The mode stays as it was, so NextLevel can still tell which kind of game to continue.
void GGameForm::StopFields() {
  field1.SetState(fsStopped);
  field2.SetState(fsStopped);
  systemA.SetEnabled(0);
  systemB.SetEnabled(0);
}

// --- field events ---

void GGameForm::OnShotsLeftChanged(int16_t shotsLeft) { indicator.SetValue(shotsLeft); }

void GGameForm::OnShotsPerLineChanged(int16_t shotsPerLine) { indicator.SetCellCount(shotsPerLine); }

void GGameForm::OnLevelChanged(int32_t level) {
  if (levelLabel != nullptr) SetControlText(levelLabel, Decimal(level));
}

void GGameForm::OnScoreChanged(int32_t score) {
  // The screensaver is won in solo play when the score reaches a positive threshold: with 5000, a
  // score of 4990 does nothing and 5010 wins it. Enabling it before the dialog is asked for keeps
  // later score changes from showing the dialog again.
  if (mode == kPlayingSolo && app->GetScreenSaverEnabled() == 0 && app->GetOpenScreenSaverScore() > 0 &&
      score >= app->GetOpenScreenSaverScore()) {
    app->SetScreenSaverEnabled(1);
    app->RunCommand("cmShowDialog", "able_screensaver_alert.xml");
  }
  if (scoreLabel != nullptr) SetControlText(scoreLabel, Decimal(score));
}

void GGameForm::OnLevelComplete(int32_t level) {
  app->RunCommand("cmSaveLevel", mode == kPlayingDuel ? "Duel" : "Solo");
  // The level goes out under the onlineLevel it was requested with; NextLevel draws a new one, so
  // this has to come first.
  if (mode == kPlayingDuel) app->GetMultiplayerClient().DoSendGame(onlineLevel, level, field1.GetScore());
  if (GSfxScheme* sfx = app->GetSfxScheme()) sfx->Play(7);
  if (GMusicScheme* music = app->GetMusicScheme()) {
    if (music->IsPlaying(GMusicScheme::kWin) == 0) music->Play(GMusicScheme::kWin);
  }
  app->RunCommand("cmShowDialog", "level_complete.xml");
}

void GGameForm::OnLevelFailed() {
  StopFields();
  Update();
  if (GSfxScheme* sfx = app->GetSfxScheme()) sfx->Play(11);
  app->RunCommand("cmShowDialog", "level_failed.xml");
  // The failed level's points are taken back: 1500 with 200 from this level leaves 1300. The
  // points themselves stay until NextLevel clears them.
  field1.SetScore(field1.GetScore() - field1.GetLevelPoints());
}

void GGameForm::OnLevelStarted() {
  if (mode == kPlayingSolo) app->RunCommand("cmPlayHTP_IfFirst", "");
}

// --- frame and input ---

int GGameForm::Update() {
  // Relies on the order of the Mode values: field1 moves in both playing modes, field2 only in
  // kPlayingDuel.
  if (mode > kWaiting) field1.Update();
  if (mode > kPlayingSolo) field2.Update();
  systemA.Update();
  systemB.Update();
  banner.Update();
  if (avatar != nullptr) {
    GSprite* sprite = LookSprite(avatar);
    if (sprite != nullptr && sprite->visible != 0) {
      app->SetAvatarSprite(sprite, app->GetProfileStore().current.avatarId);
      const int frame = sprite->frame.ToInt();
      // The background is marked only when the picture's frame changes, not on each update. The
      // start value -1 makes frame 0 count as a change.
      if (frame != lastAvatarFrame) {
        lastAvatarFrame = frame;
        MarkForRedraw(Find("Background"));
      }
    }
  }
  return GDialog::Update();
}

// Both edges belong to the field: with left 100 and width 300, columns 100 to 400 count and 401
// does not. Before BindFields there is no config and the answer is false.
bool GGameForm::OverField(int x) const {
  if (config1 == nullptr) return false;
  const GFixed fx = GFixed::FromInt(x);
  const GFixed left = config1->GetFieldX();
  return !(fx < left) && !(left + config1->GetFieldPixelWidth() < fx);
}

int GGameForm::OnLButtonDown(int x, int y) {
  // The dialog gets the click as well, whether or not it was a shot.
  if (OverField(x)) field1.Shoot(static_cast<int16_t>(x), static_cast<int16_t>(y), -1, -1);
  return GDialog::OnLButtonDown(x, y);
}

int GGameForm::OnMouseMove(int x, int y) {
  if (OverField(x)) field1.OnMouseMove(static_cast<int16_t>(x), static_cast<int16_t>(y));
  if (cursorEffect != nullptr)
    cursorEffect->SetPosition(static_cast<int16_t>(x + 30), static_cast<int16_t>(y + 30));
  return GDialog::OnMouseMove(x, y);
}

// The dialog's own looks go in first, then the bubbles, then the particles. If the dialog cannot
// attach, nothing else is added.
int GGameForm::AttachToLayer() {
  const int result = GDialog::AttachToLayer();
  if (result == 0) return 0;
  pool.AddToLayer(this);
  systemB.AttachToLayer(this);
  systemA.AttachToLayer(this);
  return result;
}

// The destructor calls this without asking whether the form is attached, so it can run a second
// time or without a preceding attach.
int GGameForm::DetachFromLayer() {
  pool.RemoveFromLayer(this);
  systemA.DetachFromLayer(this);
  systemB.DetachFromLayer(this);
  return GDialog::DetachFromLayer();
}
