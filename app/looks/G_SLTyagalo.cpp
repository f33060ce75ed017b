/*
 * Runs a translucent bitmap, with optional particles, through a repeating life: wait hidden,
 * appear, move, die, wait again. Update counts the current phase down and calls SetPhase, whose
 * entry actions prepare the next countdown, position or velocity. With the sine flag the bitmap
 * rises with a sideways sway and dies at the border; without it, it leaves at a random angle and
 * bounces there. Positions are kept as floats and reach the sprite through CentreOn or, while
 * swaying, as fixed-point values. The particle effects start only once the look is attached to a
 * layer.
 */
#include "app/looks/G_SLTyagalo.h"

#include <cmath>
#include <new>
#include <utility>

#include "app/core/GGameApp.h"
#include "app/core/GSchemes.h"
#include "base/data/GDataset.h"
#include "base/math/GRandom.h"
#include "game/field/GEffectPlayer.h"
#include "game/particles/GParticleEmitter.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"
#include "platform/log/GHtmlLog.h"
#include "platform/files/PlatformUtils.h"

namespace {

// Angles are kept in degrees, while cos and sin take radians.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;
// Lives from MinLife..MaxLife only below this.
constexpr int kDrawnLifeLimit = 32766;
// Birth points tried before the border's centre is taken.
constexpr int kBirthAttempts = 1000;
constexpr int kTrailTicks = 120;
constexpr int kBurstTicks = 30;
constexpr int kSpriteAlpha = 150;
// The sway widens as a rising bubble nears the top of the screen.
constexpr double kSwayBase = 700.0;
constexpr double kSwayDivisor = 30.0;

constexpr int kSoundBirth = 15;
constexpr int kSoundBurst = 14;
constexpr int kSoundPop = 9;

// Stands for an absent key and turns into frame -1, which selects the particle burst instead of a
// dying bitmap.
constexpr const char* kNoDyingFrame = "none@3";

int Random(int a, int b) { return RandomInRange(LooksRandom(), a, b); }

}  // namespace

// --- creation ---

G_SLTyagalo* G_SLTyagalo::Make(GDataset* node, GBitmapStore* bitmaps, const GWideString& skinFolder,
                               GEffectPlayer* effectPlayer, int fastCpu) {
  // With fastCpu 0 no look is made, so callers must expect null.
  if (fastCpu == 0 || node == nullptr) return nullptr;
  auto* look = new (std::nothrow) G_SLTyagalo;
  if (look == nullptr) return nullptr;
  look->effects = effectPlayer;
  look->SetCreationNode(node);
  look->Read(node, bitmaps);
  look->particles.Init(bitmaps, skinFolder);
  return look;
}

GCAnimator* G_SLTyagalo::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  if (core == nullptr) return nullptr;
  auto* app = dynamic_cast<GGameApp*>(core);
  // An application that is not a GGameApp counts as fast and gets no sounds.
  G_SLTyagalo* look =
      Make(node, core->GetBitmapStore(), core->GetSkinPath(), app != nullptr ? app->GetSfxScheme() : nullptr,
           app != nullptr ? app->IsFastCpu() : 1);
  if (look != nullptr) look->SetLog(core->GetLog());
  return look;
}

void G_SLTyagalo::Read(GDataset* node, GBitmapStore* bitmaps) {
  const GWideString id = node->GetAttributeString("ID", "");
  const int index = look_frames::Find(bitmaps, id);
  // The look is still made with the negative index; Update then reports the frame.
  if (index < 0) AlertBox("Clip alloc error.");
  SetImage(bitmaps, static_cast<int16_t>(index), nullptr);
  SetName(id);
  normalFrame = index;
  const GWideString dying = node->GetAttributeString("iDyingFrame", kNoDyingFrame);
  dyingFrame = dying == GWideString(kNoDyingFrame) ? -1 : look_frames::Find(bitmaps, dying);
  sine = node->GetAttributeInt("iIsSinusBublleMove", 0);
  // A border given the wrong way round is taken the right way round: no
  // point could lie inside it, and the birth point is drawn inside it.
  left = static_cast<float>(node->GetAttributeInt("Bord_left", -100));
  top = static_cast<float>(node->GetAttributeInt("Bord_top", -100));
  right = static_cast<float>(node->GetAttributeInt("Bord_right", 900));
  bottom = static_cast<float>(node->GetAttributeInt("Bord_bottom", 700));
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  minRipening = node->GetAttributeInt("MinRipening", -1);
  maxRipening = node->GetAttributeInt("MaxRipening", -1);
  dieSfx = node->GetAttributeInt("iDieSFX", -1);
  birthSfx = node->GetAttributeInt("iBirthSFX", -1);
  startPosX = node->GetAttributeInt("StartPosX", -3000);
  startPosY = node->GetAttributeInt("StartPosY", -3000);
  minForce = node->GetAttributeInt("MinForce", 10);
  maxForce = node->GetAttributeInt("MaxForce", 20);
  // Radians added to the sway per tick: 5 gives 0.05, so one full swing takes about 126 ticks.
  swaySpeed = node->GetAttributeInt("iDeviationSpeed", 100) / 100.0;
  burningFx = node->GetAttributeInt("BurningFx", -1);
  dieFx = node->GetAttributeInt("DieFx", -1);
  dieFx2 = node->GetAttributeInt("DieFx2", -1);
  frontView = node->GetAttributeInt("FrontView", 0);
  minLife = node->GetAttributeInt("MinLife", 9000000);
  maxLife = node->GetAttributeInt("MaxLife", 9999999);
  look_frames::Place(*this, node);
  if (sprite != nullptr) {
    sprite->visible = 0;
    sprite->alpha = kSpriteAlpha;
    BlitTypeRemap(*sprite, store);
    if (sine != 0) sprite->subPixel = 1;
  }
  // Has to come last: entering the waiting phase uses the border, start point, ripening times and
  // normal frame read above.
  SetPhase(kWaiting);
}

// The flight is computed from posX and posY, so a move from outside must be stored there too, or
// the next step would go on from the old point.
void G_SLTyagalo::SetPos(int px, int py) {
  posX = static_cast<float>(px);
  posY = static_cast<float>(py);
  GStStaticLabelAnimator::SetPos(px, py);
}

// --- layer ---

void G_SLTyagalo::AttachToLayer(GSpriteLayer* layer) {
  // With neither effect the particle system stays off the layer; DetachFromLayer makes the same
  // test. Otherwise FrontView decides whether the label joins the layer before or after the
  // particles.
  if (burningFx < 0 && dieFx < 0) {
    GStStaticLabelAnimator::AttachToLayer(layer);
    return;
  }
  if (frontView != 0) GStStaticLabelAnimator::AttachToLayer(layer);
  particles.AttachToLayer(layer);
  if (frontView == 0) GStStaticLabelAnimator::AttachToLayer(layer);
  // The null checks keep a second attach from starting the same effects again.
  if (trail == nullptr && burningFx >= 0) trail = particles.StartEffect(burningFx, -1, -1);
  if (burst == nullptr && dieFx >= 0) burst = particles.StartEffect(dieFx, -1, dieFx2);
}

void G_SLTyagalo::DetachFromLayer(GSpriteLayer* layer) {
  if (burningFx >= 0 || dieFx >= 0) particles.DetachFromLayer(layer);
  GStStaticLabelAnimator::DetachFromLayer(layer);
}

// --- phases ---

void G_SLTyagalo::SetPhase(int n) {
  phase = n;
  switch (n) {
    case kBirth:
      Birth();
      break;
    case kDying:
      countdown = kDyingTicks;
      if (dyingFrame > 0 && sprite != nullptr) sprite->frame = GFixed::FromInt(dyingFrame);
      break;
    case kDie:
      Die();
      break;
    case kWaiting:
      Wait();
      break;
    case kAtBorder:
      if (sine != 0) {
        SetPhase(kDying);
      } else {
        Launch();
      }
      break;
    default:
      break;
  }
}

void G_SLTyagalo::Wait() {
  if (sprite != nullptr) {
    sprite->frame = GFixed::FromInt(normalFrame);
    sprite->visible = 0;
  }
  float bx = static_cast<float>(startPosX);
  float by = static_cast<float>(startPosY);
  // Either coordinate below -2000 asks for a random point; the default of -3000 does so.
  if (startPosX < -2000 || startPosY < -2000) DrawBirthPoint(bx, by);
  posX = bx;
  posY = by;
  CentreOn(bx, by);
  // If either ripening time is negative the countdown is 0 and birth follows at the next Update. A
  // drawn 3 gives birth at the third.
  countdown = minRipening >= 0 && maxRipening >= 0 ? Random(minRipening, maxRipening) : 0;
}

// The band between the border and the rectangle kBand pixels inside it.
// Without the tries' limit a border far wider than the random range could
// keep the loop going for ever.
void G_SLTyagalo::DrawBirthPoint(float& bx, float& by) const {
  const int l = static_cast<int>(left), r = static_cast<int>(right);
  const int t = static_cast<int>(top), b = static_cast<int>(bottom);
  for (int attempt = 0; attempt < kBirthAttempts; ++attempt) {
    const int x = Random(l, r);
    const int y = Random(t, b);
    const bool inBorder = x >= l && x <= r && y >= t && y <= b;
    // In a border narrower than two bands the inner rectangle is empty, so every point inside the
    // border is accepted.
    const bool inInner = x >= l + kBand && x <= r - kBand && y >= t + kBand && y <= b - kBand;
    if (inBorder && !inInner) {
      bx = static_cast<float>(x);
      by = static_cast<float>(y);
      return;
    }
  }
  bx = (left + right) / 2.0f;
  by = (top + bottom) / 2.0f;
}

void G_SLTyagalo::Birth() {
  swayPhase = 0.0;
  swayOffset = Random(0, 6) / 100.0;
  speed = static_cast<float>(Random(minForce, maxForce)) / 10.0f;
  // Angles run anticlockwise from the right and screen y grows downward, hence the minus before
  // the sine: 90 degrees is straight up.
  angle = sine != 0 ? 90.0f : static_cast<float>(Random(0, 360));
  velocityX = static_cast<float>(std::cos(angle * kDegrees) * speed);
  velocityY = static_cast<float>(-std::sin(angle * kDegrees) * speed);
  // The default lives lie above the limit and mean an endless life, as does a MinLife that is not
  // below MaxLife.
  const int life = minLife < kDrawnLifeLimit && minLife < maxLife ? Random(minLife, maxLife) : kEndlessLife;
  countdown = life;
  if (sprite != nullptr) look_frames::Show(*sprite, store, true);
  speed = static_cast<float>(Random(minForce, maxForce)) / 10.0f;
  Launch();
  if (burst != nullptr && dyingFrame < 0 && birthSfx == 1) PlaySound(kSoundBirth);
}

// Starts or resumes the flight, at birth and after each bounce: restarts the trail, pulls the
// position back to the border, mirrors the angle and takes the first step at once.
void G_SLTyagalo::Launch() {
  if (trail != nullptr) trail->Start(1, kTrailTicks);
  bool reflected = false;
  // Mirrors left and right while keeping the angle within 0..360: 30 becomes 150, and 200 becomes
  // 340.
  auto reflectSides = [this]() { angle = angle > 180.0f ? 540.0f - angle : 180.0f - angle; };
  auto reflectEnds = [this]() { angle = 360.0f - angle; };
  if (posX < left) {
    posX = left;
    reflectSides();
    reflected = true;
  } else if (posX > right) {
    posX = right;
    reflectSides();
    reflected = true;
  }
  if (posY < top) {
    posY = top;
    // In a corner only the sides are mirrored now. The step below then leaves through the top or
    // bottom, and the next Move comes back here to mirror that axis.
    if (!reflected) reflectEnds();
  } else if (posY > bottom) {
    posY = bottom;
    if (!reflected) reflectEnds();
  }
  velocityX = static_cast<float>(std::cos(angle * kDegrees) * speed);
  velocityY = static_cast<float>(-std::sin(angle * kDegrees) * speed);
  // Velocity already contains the speed, so a step is the speed squared: force 15 gives speed 1.5
  // and 2.25 pixels per tick. Move uses the same product.
  posX += velocityX * speed;
  posY += velocityY * speed;
  CentreOn(posX, posY);
  phase = kMoving;
}

// With a dying frame the bitmap only disappears; the burst and its sound belong to looks without
// one.
void G_SLTyagalo::Die() {
  if (sprite != nullptr) sprite->visible = 0;
  if (burst == nullptr || dyingFrame >= 0) return;
  burst->SetPosition(static_cast<int16_t>(posX), static_cast<int16_t>(posY));
  burst->Start(1, kBurstTicks);
  if (dieSfx == 1) PlaySound(kSoundBurst);
  if (dieSfx >= 2) PlaySound(kSoundPop);
}

// --- per frame ---

void G_SLTyagalo::Update() {
  --countdown;
  if (sprite != nullptr && sprite->frame.ToInt() < 0) ReportMissingFrame();
  switch (phase) {
    case kDying:
      if (countdown <= 0) SetPhase(kDie);
      break;
    case kDie:
      // The die phase lasts one tick, since its work was done on entering it.
      SetPhase(kWaiting);
      break;
    case kWaiting:
      if (sprite != nullptr) sprite->visible = 0;
      if (countdown <= 0) SetPhase(kBirth);
      break;
    case kMoving:
      Move();
      break;
    default:
      break;
  }
  // Runs in every phase, so a burst can play on while the bitmap is hidden and waiting.
  particles.Update();
}

void G_SLTyagalo::Move() {
  swayPhase += swaySpeed;
  // The end of life is tested before the border, so an expired look does not bounce once more.
  if (countdown <= 0) {
    SetPhase(sine != 0 ? kDying : kDie);
    return;
  }
  // Tests where the last step ended, so the bitmap may stand up to one step outside for a tick
  // before it is handled.
  if (!InsideBorder()) {
    SetPhase(kAtBorder);
    return;
  }
  if (sprite != nullptr) look_frames::Show(*sprite, store, true);
  posX += velocityX * speed;
  posY += velocityY * speed;
  if (trail != nullptr) trail->SetPosition(static_cast<int16_t>(posX), static_cast<int16_t>(posY));
  if (sine == 0) {
    CentreOn(posX, posY);
    return;
  }
  // The swing is 20 pixels either way at y 100 and none at y 700. It is added only to the drawn
  // position; posX stays on the straight path, so sways do not add up and the border test ignores
  // them.
  const double swayX = posX + std::cos(swayPhase + swayOffset) * (kSwayBase - posY) / kSwayDivisor;
  // Fixed point with 256 parts to a pixel: 12.5 becomes 3200. CentreOn would cut the sway to whole
  // pixels.
  drawnX = static_cast<int32_t>(swayX * 256.0);
  drawnY = static_cast<int32_t>(static_cast<double>(posY) * 256.0);
  if (sprite != nullptr) sprite->SetPosition(GFixed::FromRaw(drawnX), GFixed::FromRaw(drawnY));
}

bool G_SLTyagalo::InsideBorder() const {
  return posX >= left && posX <= right && posY >= top && posY <= bottom;
}

void G_SLTyagalo::CentreOn(float cx, float cy) {
  // Only the drawn centre loses its fraction; posX and posY keep theirs, so slow flights still
  // advance.
  SetCenter(static_cast<int>(cx), static_cast<int>(cy));
  if (sprite != nullptr) {
    drawnX = sprite->x.raw;
    drawnY = sprite->y.raw;
  }
}

void G_SLTyagalo::PlaySound(int eventId) {
  if (effects != nullptr) effects->Play(eventId);
}

// Logged in every frame it happens; the box only once, since a modal box in
// every frame would leave the program unusable.
void G_SLTyagalo::ReportMissingFrame() {
  if (log != nullptr) log->Message("-1 frame");
  if (missingFrameShown) return;
  // Set before the box opens, so an Update that runs meanwhile cannot open another.
  missingFrameShown = true;
  AlertBox("-1 frame");
}

namespace {
// Its initialiser registers the look at program start; the value itself is not read.
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("G_SLTyagalo", G_SLTyagalo::Create);
}  // namespace
