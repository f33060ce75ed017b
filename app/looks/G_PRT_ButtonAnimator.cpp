/*
 * Animates a button's bitmap on a spring, with optional particle effects and a frame sequence
 * while hovered. Create builds a look from a dataset node through Load, AttachToLayer adds the
 * sprite and particles to a layer, and SetState reacts to button states, with Hover giving the
 * spring its kick. Each object enters a shared instance list on construction and leaves it on
 * destruction; TickAll and MouseMoveAll walk that list. Mouse positions must arrive before a
 * hover, because the kick is measured from the last one.
 */
#include "app/looks/G_PRT_ButtonAnimator.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "app/core/GGameApp.h"
#include "app/core/GSchemes.h"
#include "base/data/GDataset.h"
#include "game/field/GEffectPlayer.h"
#include "game/particles/GParticleEmitter.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"
#include "platform/log/DebugTrace.h"

namespace {

constexpr int kBurningLifetime = 2000000000;
constexpr int kStartFireLifetime = 20;
constexpr int kSoundHover = 0;

std::vector<G_PRT_ButtonAnimator*>& Instances() {
  // A local static is built on first use, so it exists before the first animator is added,
  // whatever the order of static initialisation.
  static std::vector<G_PRT_ButtonAnimator*> list;
  return list;
}

// Clamping comes first because converting a double outside the range of int is undefined
// behaviour.
int Trunc(double v) { return static_cast<int>(std::trunc(std::clamp(v, -2.0e9, 2.0e9))); }

}  // namespace

// --- spring ---

void GSpring::Set(double newDamping, double newStiffness) {
  damping = newDamping;
  stiffness = newStiffness;
  threshold = newStiffness / 4.0;
  thresholdCopy = threshold;
}

void GSpring::Step(double dt) {
  // Each term is cut to a whole number before summing. Stiffness 200 sets the threshold to 50; a
  // displacement of 0.125 and a velocity of 9 then give 25 + 9 = 34, so the bitmap snaps home
  // instead of creeping towards it.
  const double s = std::abs(static_cast<double>(Trunc(displacementX * stiffness))) +
                   std::abs(static_cast<double>(Trunc(velocityX))) +
                   std::abs(static_cast<double>(Trunc(displacementY * stiffness))) +
                   std::abs(static_cast<double>(Trunc(velocityY)));
  if (s < threshold) {
    SetRest(1);
    return;
  }
  // The new velocity is used at once for the displacement; stepping with the old one would feed
  // energy into the swing.
  velocityX += (-displacementX * stiffness - damping * velocityX) * dt;
  displacementX += dt * velocityX;
  velocityY += (-displacementY * stiffness - damping * velocityY) * dt;
  displacementY += dt * velocityY;
}

void GSpring::Kick(double dx, double dy) {
  velocityX += dx;
  velocityY += dy;
  atRest = 0;
}

void GSpring::SetRest(int flag) {
  atRest = flag;
  if (flag == 0) return;
  velocityX = velocityY = 0.0;
  displacementX = displacementY = 0.0;
}

// --- the instance list ---

G_PRT_ButtonAnimator::G_PRT_ButtonAnimator() { Instances().push_back(this); }

G_PRT_ButtonAnimator::~G_PRT_ButtonAnimator() {
  std::vector<G_PRT_ButtonAnimator*>& list = Instances();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (list.empty()) list.shrink_to_fit();
  DebugTrace("G_PRT_ButtonAnimator::~G_PRT_ButtonAnimator() - iInstanceList.Size() == %d \n",
             static_cast<int>(list.size()));
}

void G_PRT_ButtonAnimator::TickAll() {
  std::vector<G_PRT_ButtonAnimator*>& list = Instances();
  // An index stays valid if a Tick adds an animator and the vector reallocates; an iterator would
  // not.
  for (size_t i = 0; i < list.size(); ++i) list[i]->Tick();
}

void G_PRT_ButtonAnimator::MouseMoveAll(int px, int py) {
  std::vector<G_PRT_ButtonAnimator*>& list = Instances();
  for (size_t i = 0; i < list.size(); ++i) list[i]->OnMouseMove(px, py);
}

int G_PRT_ButtonAnimator::InstanceCount() { return static_cast<int>(Instances().size()); }

// --- creation ---

void G_PRT_ButtonAnimator::Load(GDataset* node, GBitmapStore* store, const GWideString& folder,
                                GEffectPlayer* effectPlayer) {
  bitmaps = store;
  particlesFolder = folder;
  effects = effectPlayer;
  spring.Set(node->GetAttributeInt("Fading", 768) / 256.0, node->GetAttributeInt("Inflexibility", 200));
  frontView = node->GetAttributeInt("FrontView", 0);
  prtX = node->GetAttributeInt("PrtX_offset", 0);
  prtY = node->GetAttributeInt("PrtY_offset", 0);
  startFireFx = node->GetAttributeInt("StartFireFX", -1);
  burningFx = node->GetAttributeInt("BurningFx", -1);
  loopPlay = node->GetAttributeInt("IsLoopPlay", 0);
  posX = node->GetAttributeInt("Pos_x", 0);
  posY = node->GetAttributeInt("Pos_y", 0);
  vertEllipse = node->GetAttributeInt("iVertEllips", 100) / 100.0;
  horizEllipse = node->GetAttributeInt("iGorizEllips", 50) / 100.0;
  // The default of -1 gives a negative speed, which is raised to 0; 510 would give 2.0 per tick.
  travelSpeed = std::max(0.0, node->GetAttributeInt("TravelSpeed", -1) / 255.0);
  numAnimFrames = node->GetAttributeInt("NumAnimFrames", 1);
  animDelay = node->GetAttributeInt("AnimDelay", 10);
  const GWideString base = node->GetAttributeString("AnimBaseFrame", " ");
  // A single space marks a missing attribute, and -1 then stands for no bitmap, which
  // HitTestBounds and StepAnimation test for.
  animBaseFrame = base == " " ? -1 : look_frames::Find(store, base);
  // Without its first bitmap the look shows nothing rather than whatever
  // lies at the start of the store.
  SetFrames(store, static_cast<int16_t>(animBaseFrame), look_frames::After(store, animBaseFrame, 1),
            look_frames::After(store, animBaseFrame, 2));
  SetName(base);
  sprite.frame = GFixed::FromInt(animBaseFrame);
  sprite.drawMode = dmPlaneAlpha;
  sprite.subPixel = 1;
  SetPos(posX, posY);
}

GCAnimator* G_PRT_ButtonAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  if (node == nullptr) return nullptr;
  auto* look = new (std::nothrow) G_PRT_ButtonAnimator;
  if (look == nullptr) return nullptr;
  // With another kind of application the cast gives null, and Hover then plays no sound.
  auto* app = dynamic_cast<GGameApp*>(core);
  look->SetCreationNode(node);
  look->Load(node, core != nullptr ? core->GetBitmapStore() : nullptr,
             core != nullptr ? core->GetSkinPath() : GWideString(),
             app != nullptr ? app->GetSfxScheme() : nullptr);
  return look;
}

// --- layer ---

void G_PRT_ButtonAnimator::AttachToLayer(GSpriteLayer* layer) {
  if (burningFx == -1) {
    layer->AddSprite(&sprite);
    return;
  }
  particles.Init(bitmaps, particlesFolder);
  // FrontView decides only the order of adding: non-zero puts the sprite in before the particles,
  // zero after them.
  if (frontView != 0) layer->AddSprite(&sprite);
  particles.AttachToLayer(layer);
  if (frontView == 0) layer->AddSprite(&sprite);
  // The emitter pointer is kept on detaching, so attaching again does not start a second one.
  if (burning == nullptr) burning = particles.StartEffect(burningFx, -1, -1);
}

void G_PRT_ButtonAnimator::DetachFromLayer(GSpriteLayer* layer) {
  if (burningFx != -1) particles.DetachFromLayer(layer);
  layer->RemoveSprite(&sprite);
}

// --- states ---

// While the bitmap still wobbles the base look's own changes are skipped;
// this look's steps always apply.
void G_PRT_ButtonAnimator::SetState(int state) {
  if (IsFrozen() != 0) return;
  if (spring.IsAtRest() != 0) GStButtonAnimator::SetState(state);
  StoreState(state);
  switch (state) {
    case 0:
    case 2:
      ShowSprite(false);
      break;
    case 1:
      // Back to the home position; a spring still in motion adds its offset again at the next
      // Tick.
      sprite.SetPosition(GFixed::FromInt(posX), GFixed::FromInt(posY));
      ShowSprite(true);
      break;
    case 3:
      ShowFrame(pressedFrame);
      if (burning != nullptr) burning->Stop();
      break;
    case 5:
      Hover();
      break;
    case 6:
    case 7:
      if (burning != nullptr) burning->Stop();
      ShowFrame(normalFrame);
      break;
    case 8:
      if (burning != nullptr) burning->Kill();
      sprite.alpha = kDisabledAlpha;
      break;
    case 9:
      sprite.alpha = 255;
      break;
    default:
      break;
  }
}

// The kick flings the bitmap away from the pointer.
void G_PRT_ButtonAnimator::Hover() {
  // Zero makes the next StepAnimation advance at once instead of waiting for animDelay ticks.
  frameCountdown = 0;
  travelAngle = 0.0;
  frameCounter = 0;
  // Raw positions count 1/256 pixels. With the sprite at 100, an offset of 20 and the pointer at
  // 130, the horizontal kick is -10, to the left.
  spring.Kick(sprite.x.raw / 256.0 + prtX - lastX, sprite.y.raw / 256.0 + prtY - lastY);
  ShowFrame(hoverFrame);
  if (effects != nullptr) effects->Play(kSoundHover);
  if (burning != nullptr) {
    burning->SetPosition(static_cast<int16_t>(prtX), static_cast<int16_t>(prtY));
    burning->Start(1, kBurningLifetime);
  }
  if (startFireFx >= 0) {
    if (GParticleEmitter* fire = particles.StartEffect(startFireFx, -1, -1)) {
      fire->SetPosition(static_cast<int16_t>(prtX), static_cast<int16_t>(prtY));
      fire->Start(1, kStartFireLifetime);
    }
  }
}

int G_PRT_ButtonAnimator::HitTestBounds(int px, int py) {
  const int frame = sprite.frame.ToInt();
  if (frame < 0 || store == nullptr) return 0;
  const GImage* image = store->GetImage(frame);
  if (image == nullptr || image->GetPlane() == nullptr) return 0;
  // The sprite's current position is used, so the clickable area follows the wobbling bitmap.
  const int col = px - sprite.x.ToInt();
  const int row = py - sprite.y.ToInt();
  if (col < 0 || row < 0 || col >= image->width || row >= image->height) return 0;
  return image->GetPlane()[row * image->width + col] < kHitPlane ? 1 : 0;
}

int G_PRT_ButtonAnimator::OnMouseMove(int px, int py) {
  mouseDeltaX = lastX - px;
  mouseDeltaY = lastY - py;
  lastX = px;
  lastY = py;
  return 1;
}

// --- per frame ---

void G_PRT_ButtonAnimator::Tick() {
  StepAnimation();
  spring.Step(kTickSeconds);
  // Computed afresh from posX and posY each time, so rounding does not build up: posX 100 and a
  // displacement of 1.5 give 25600 + 384 = 25984 raw units.
  sprite.SetPosition(GFixed::FromRaw(posX * 256 + Trunc(spring.displacementX * 256.0)),
                     GFixed::FromRaw(posY * 256 + Trunc(spring.displacementY * 256.0)));
  travelAngle += travelSpeed;
  particles.Update();
}

void G_PRT_ButtonAnimator::StepAnimation() {
  if (numAnimFrames <= 1 || lookState != 5) return;
  if (--frameCountdown > 0) return;
  frameCountdown = animDelay;
  // Without looping the counter stops at the last frame: four frames show offsets 1, 2, 3 and stay
  // at 3, while looping goes on to 0 through the modulo below.
  if (loopPlay != 0 || frameCounter < numAnimFrames - 1) ++frameCounter;
  if (animBaseFrame >= 0 && frameCounter != 0) ShowFrame(frameCounter % numAnimFrames + animBaseFrame);
}

namespace {
// The initialiser runs for its side effect, which makes the class known to the factory by name;
// the value itself is not read.
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("G_PRT_ButtonAnimator", G_PRT_ButtonAnimator::Create);
}  // namespace
