#include "app/looks/G_SLBlymalo.h"

#include <algorithm>
#include <new>

#include "app/core/GGameApp.h"
#include "app/core/GSchemes.h"
#include "base/data/GDataset.h"
#include "game/field/GEffectPlayer.h"
#include "graphics/sprite/GFlashPlayer.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr const char* kNoMovie = "no swf";
// "PlaySound" n for n in 1..5 plays effect n + 1.
constexpr int kFirstMovieSound = 1;
constexpr int kLastMovieSound = 5;

GFlashPlayer* hostPlayer = nullptr;
GMovieStatus* hostStatus = nullptr;

}  // namespace

void G_SLBlymalo::SetMovieHost(GFlashPlayer* player, GMovieStatus* status) {
  hostPlayer = player;
  hostStatus = status;
}

// --- creation ---

G_SLBlymalo* G_SLBlymalo::Make(GDataset* node, GBitmapStore* bitmaps, GFlashPlayer* flashPlayer,
                               GMovieStatus* movieStatus, GEffectPlayer* effectPlayer) {
  if (node == nullptr) return nullptr;
  auto* look = new (std::nothrow) G_SLBlymalo;
  if (look == nullptr) return nullptr;
  look->player = flashPlayer;
  look->status = movieStatus;
  look->effects = effectPlayer;
  look->SetCreationNode(node);
  look->Read(node, bitmaps);
  return look;
}

GCAnimator* G_SLBlymalo::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  auto* app = dynamic_cast<GGameApp*>(core);
  return Make(node, core != nullptr ? core->GetBitmapStore() : nullptr, hostPlayer, hostStatus,
              app != nullptr ? app->GetSfxScheme() : nullptr);
}

void G_SLBlymalo::Read(GDataset* node, GBitmapStore* bitmaps) {
  const GWideString id = node->GetAttributeString("ID", "");
  const int index = look_frames::Find(bitmaps, id);
  SetImage(bitmaps, static_cast<int16_t>(index), nullptr);
  SetName(id);
  pulse.SetSource(bitmaps);
  pulse.frame = GFixed::FromInt(index);
  pulse.visible = 0;
  movieName = node->GetAttributeString("iwsFlashFile", kNoMovie);
  blmDelay = node->GetAttributeInt("BlmDelay", 5);
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  const int align = node->GetAttributeInt("Align", 0);
  if (player != nullptr) {
    player->alignment = static_cast<uint8_t>(align);
    player->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  }
  if (align != 0) {
    SetCenter(px, py);
  } else {
    SetPos(px, py);
  }
  SetPhase(kHidden);
}

void G_SLBlymalo::SetPos(int px, int py) {
  GStStaticLabelAnimator::SetPos(px, py);
  pulse.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
}

void G_SLBlymalo::SetCenter(int cx, int cy) {
  GStStaticLabelAnimator::SetCenter(cx, cy);
  pulse.alignment = alCentre;
  pulse.SetPosition(GFixed::FromInt(cx), GFixed::FromInt(cy));
}

// --- layer ---

bool G_SLBlymalo::HasMovie() const { return player != nullptr && !(movieName == kNoMovie); }

// The label's own sprite stays on the layer fully transparent: the pulse
// sprite shows the bitmap instead. The shared player sprite goes on the
// layer only for a look that plays a movie, so that two looks of one
// dialog do not list it twice.
void G_SLBlymalo::AttachToLayer(GSpriteLayer* layer) {
  GStStaticLabelAnimator::AttachToLayer(layer);
  layer->AddSprite(&pulse);
  active = 1;
  if (sprite != nullptr) {
    sprite->visible = 1;
    BlitTypeRemap(*sprite, store);
    sprite->alpha = 0;
  }
  // Hidden in phase 1 from the start: a hidden control's look is not
  // updated, and would show the bitmap until it is.
  pulse.visible = phase == kHidden ? 0 : 1;
  pulse.alpha = phase == kHidden ? 0 : 255;
  pulse.transformOn = 1;
  if (HasMovie()) {
    player->visible = 0;
    layer->AddSprite(player);
  }
}

void G_SLBlymalo::DetachFromLayer(GSpriteLayer* layer) {
  GStStaticLabelAnimator::DetachFromLayer(layer);
  layer->RemoveSprite(&pulse);
  active = 0;
  if (HasMovie()) layer->RemoveSprite(player);
}

// A hidden control shows nothing: the pulse leaves with the label.
void G_SLBlymalo::SetState(int state) {
  GStStaticLabelAnimator::SetState(state);
  if (IsFrozen() == 0 && (state == 0 || state == 2)) pulse.visible = 0;
}

// --- phases ---

void G_SLBlymalo::SetPhase(int n) {
  phase = n;
  switch (n) {
    case kHidden:
      pulse.visible = 0;
      pulse.alpha = 0;
      break;
    case kNormal:
      pulse.scale = kRestScale;
      break;
    case kGrowing:
      pulse.visible = 1;
      pulse.alpha = 255;
      duration = std::max(1, blmDelay);
      countdown = duration;
      break;
    case kPeak:
      pulse.scale = peak;
      break;
    case kShrinking:
      duration = std::max(1, blmDelay);
      countdown = duration;
      break;
    case kMovie:
      StartMovie();
      break;
    default:
      break;
  }
  pulse.Update();
}

// A movie that cannot be loaded or played is reported and the look goes on
// without it. The movie goes into layer 1 of the player, above the lobby's
// movie in layer 0, which keeps answering the lobby's calls meanwhile.
void G_SLBlymalo::StartMovie() {
  if (!HasMovie()) return;
  movieFailed = 1;
  if (!player->LoadMovie(movieName.Narrow(), 1)) {
    AlertBox("FPC load from memory failed!!!");
    return;
  }
  // Its first frame comes with a later tick of the player: until then a
  // "finish" left from the last movie must not count for this one.
  if (status != nullptr) status->SetPlayState(1);
  player->visible = 1;
  if (!player->Play()) {
    AlertBox("FPC play failed!!!");
    player->visible = 0;
    return;
  }
  movieFailed = 0;
}

int G_SLBlymalo::IsMovieFinished() {
  if (player == nullptr || status == nullptr || !HasMovie() || movieFailed != 0) return 1;
  return status->GetPlayState() == 0 ? 1 : 0;
}

// --- per frame ---

void G_SLBlymalo::Update() {
  if (active != 0) {
    --countdown;
    switch (phase) {
      case kHidden:
        pulse.visible = 0;
        pulse.alpha = 0;
        break;
      case kGrowing:
        if (countdown > 0) {
          pulse.scale = (duration - countdown) * (peak - kRestScale) / duration + kRestScale;
        } else {
          SetPhase(kPeak);
        }
        break;
      case kPeak:
        SetPhase(kShrinking);
        break;
      case kShrinking:
        if (countdown > 0) {
          pulse.scale = (peak - kRestScale) * countdown / duration + kRestScale;
        } else {
          SetPhase(kNormal);
        }
        break;
      case kMovie:
        if (player != nullptr) player->Update();
        break;
      default:
        break;
    }
    pulse.Update();
  }
  PlayMovieSound();
}

void G_SLBlymalo::PlayMovieSound() {
  if (player == nullptr || status == nullptr) return;
  const int n = status->GetSoundNumber();
  if (n < 0) return;
  if (n >= kFirstMovieSound && n <= kLastMovieSound && effects != nullptr) effects->Play(n + 1);
  status->SetSoundNumber(-1);
}

namespace {
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("G_SLBlymalo", G_SLBlymalo::Create);
}  // namespace
