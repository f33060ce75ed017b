#pragma once
// A pulsing label that can also host the Flash player. It shows its bitmap
// through a rotating sprite whose scale grows from 255 to the peak of 300
// over BlmDelay ticks and shrinks back over as many when a pulse is asked
// for (phase 3), and in phase 6 it loads and plays its movie
// ("iwsFlashFile") in the application's Flash player. Every frame it turns
// the movie's sound requests ("PlaySound" 1..5) into effects 2..6. It keeps
// the static label's class name and Save.
//
// Phases: 1 hidden, 2 normal, 3 growing, 4 at the peak, 5 shrinking,
// 6 movie.

#include <cstdint>

#include "app/screens/GMenuStates.h"
#include "app/online/GMovieStatus.h"
#include "base/text/GWideString.h"
#include "graphics/sprite/GRotatingSprite.h"
#include "gui/looks/GStStaticLabelAnimator.h"

class GEffectPlayer;
class GFlashPlayer;

class G_SLBlymalo : public GStStaticLabelAnimator, public GMovieLook {
 public:
  enum Phase { kHidden = 1, kNormal = 2, kGrowing = 3, kPeak = 4, kShrinking = 5, kMovie = 6 };
  static constexpr int kRestScale = 255;
  static constexpr int kPeakScale = 300;

  G_SLBlymalo() = default;
  ~G_SLBlymalo() override = default;

  void AttachToLayer(GSpriteLayer* layer) override;
  void DetachFromLayer(GSpriteLayer* layer) override;
  void SetState(int state) override;
  void Update() override;
  void SetPos(int x, int y) override;
  void SetCenter(int x, int y) override;

  void SetPhase(int n);
  int GetPhase() const { return phase; }
  // 1 when the look has no movie to wait for (no player, no movie status,
  // no movie, or one that could not be started); else whether the movie has
  // finished.
  int IsMovieFinished() override;
  void SetMoviePhase(int n) override { SetPhase(n); }

  GRotatingSprite& GetPulseSprite() { return pulse; }
  const GWideString& GetMovieName() const { return movieName; }

  // The player and movie status every look made afterwards plays its movie
  // with: the application's, once its Flash player exists. Either may be
  // null (no movie).
  static void SetMovieHost(GFlashPlayer* player, GMovieStatus* status);

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);
  // The look made from its node with the services given; any may be null.
  static G_SLBlymalo* Make(GDataset* node, GBitmapStore* store, GFlashPlayer* player, GMovieStatus* status,
                           GEffectPlayer* effects);

 private:
  void Read(GDataset* node, GBitmapStore* bitmaps);
  bool HasMovie() const;
  void StartMovie();
  void PlayMovieSound();

  int phase = kHidden;
  int countdown = 0;
  int duration = 1;
  GRotatingSprite pulse;
  int active = 0;
  int peak = kPeakScale;
  int blmDelay = 5;
  GWideString movieName;
  GFlashPlayer* player = nullptr;
  GMovieStatus* status = nullptr;
  GEffectPlayer* effects = nullptr;
  int movieFailed = 0;
};
