#include "game/balls/GBall.h"

#include <cstring>

#include "base/data/GXmlDataset.h"
#include "game/config/GGameConfig.h"
#include "game/balls/GSpritePool.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"
#include "graphics/sprite/GSprite.h"

namespace {

// A clip that ends by itself, the label its end frame carries, and the state
// the bubble then takes.
struct ClipEnd {
  const char* clip;
  const char* endLabel;
  uint8_t after;
};
constexpr ClipEnd kClipEnds[] = {{"stAppear", "stAppearEnd", bsDefault},
                                 {"stDropDown", "stDropDownEnd", bsFinished}};

GSprite* SpriteOf(const GNamedKeyFrameAnimator* animator) {
  return animator != nullptr ? animator->GetSprite() : nullptr;
}

bool HasKeyFrame(const GNamedKeyFrameAnimator* animator, const char* label) {
  for (int k = 0; k < animator->keyFrames.Count(); ++k)
    if (animator->keyFrames.At(k)->LabelBeginsWith(label)) return true;
  return false;
}

}  // namespace

GBall::~GBall() {
  ReleaseAnimator(animator);
  ReleaseAnimator(shadowAnimator);
}

// The sprite goes back to the pool (hidden and parked) before the animator
// that drove it is deleted.
void GBall::ReleaseAnimator(GNamedKeyFrameAnimator*& which) {
  if (which == nullptr) return;
  if (GSprite* sprite = which->GetSprite()) {
    if (pool != nullptr) pool->Release(sprite);
    which->SetSprite(nullptr);
  }
  delete which;
  which = nullptr;
}

void GBall::Init(GSpritePool* spritePool, GNamedKeyFrameAnimator* bubbleAnimator,
                 GNamedKeyFrameAnimator* shadowOfBubble) {
  ReleaseAnimator(animator);
  ReleaseAnimator(shadowAnimator);
  pool = spritePool;
  animator = bubbleAnimator;
  shadowAnimator = shadowOfBubble;
  if (animator != nullptr) animator->SetListener(this);
}

bool GBall::IsDrawn() const { return SpriteOf(animator) != nullptr; }

GFixed GBall::GetDrawX() const { return IsDrawn() ? animator->GetSprite()->x : x; }

GFixed GBall::GetDrawY() const { return IsDrawn() ? animator->GetSprite()->y : y; }

void GBall::SetAnimSpeed(int percent) {
  for (GNamedKeyFrameAnimator* a : {animator, shadowAnimator})
    if (a != nullptr) a->SetSpeed(percent);
}

void GBall::SetState(uint8_t newState) {
  state = newState;
  switch (newState) {
    case bsAppearing:
      PlayClip("stAppear");
      break;
    case bsDefault:
      PlayClip("stDefault");
      delay = 0;
      break;
    case bsHighlighted:
      PlayClip("stHighlight");
      break;
    case bsPopping:
      SetState(bsFinished);
      break;
    case bsDropping:
      PlayClip("stDropDown");
      break;
    case bsHidden:
      for (GNamedKeyFrameAnimator* a : {animator, shadowAnimator})
        if (GSprite* sprite = SpriteOf(a)) sprite->visible = 0;
      break;
    default:  // 0, 3 and 8 only store the state
      break;
  }
}

void GBall::Update() {
  for (GNamedKeyFrameAnimator* a : {animator, shadowAnimator}) {
    if (a == nullptr) continue;
    a->SetOrigin(x, y);
    a->Step();
  }
  if (state != bsWaitHighlight) return;
  if (delay > 0)
    --delay;
  else
    SetState(bsHighlighted);
}

// A clip that would end by itself ends at once when the bubble is not drawn
// or its animation lacks the clip or its end: otherwise the bubble would
// wait for an end that never comes.
void GBall::PlayClip(const char* label) {
  for (const ClipEnd& end : kClipEnds) {
    if (std::strcmp(label, end.clip) != 0) continue;
    if (IsDrawn() && HasKeyFrame(animator, end.clip) && HasKeyFrame(animator, end.endLabel)) break;
    SetState(end.after);
    return;
  }
  for (GNamedKeyFrameAnimator* a : {animator, shadowAnimator}) {
    GSprite* sprite = SpriteOf(a);
    if (sprite == nullptr) continue;
    sprite->visible = 1;
    a->SetOrigin(x, y);
    a->GoToKeyFrameByLabel(label);
    a->SetPlayState(kfsPlaying);
    a->Step();
  }
}

void GBall::OnKeyFrame(GKeyFrameAnimator* from, const GKeyFrame* keyFrame, int /*index*/) {
  if (from != animator || keyFrame == nullptr) return;
  for (const ClipEnd& end : kClipEnds)
    if (keyFrame->LabelIs(end.endLabel)) SetState(end.after);
}

void GBallFactory::Init(void* ownerOfBalls, GGameConfig* gameConfig, GSpritePool* spritePool) {
  owner = ownerOfBalls;
  config = gameConfig;
  pool = spritePool;
}

// An animator on a sprite of the kind, centred on the bubble and blended by
// its plane times its alpha, playing the animation from the image on.
GNamedKeyFrameAnimator* GBallFactory::MakeAnimator(int16_t kind, const GNamedKeyFrameAnimator* animation,
                                                   int16_t image, bool opaque) {
  GNamedKeyFrameAnimator* animator = new GNamedKeyFrameAnimator;
  if (GSprite* sprite = pool != nullptr ? pool->Take(kind) : nullptr) {
    sprite->alignment = alCentre;
    sprite->visible = 1;
    sprite->drawMode = dmPlaneAlpha;
    sprite->subPixel = 1;
    if (opaque) sprite->alpha = 255;
    animator->SetSprite(sprite);
  }
  if (animation != nullptr) {
    // As it stands after reading its data: tables, speed, rewound.
    animator->frames = animation->frames;
    animator->keyFrames = animation->keyFrames;
    animator->speed = animation->speed;
    animator->position = animation->position;
    animator->currentKey = animation->currentKey;
    animator->waitCounter = animation->waitCounter;
    animator->channelMask = animation->channelMask;
  }
  animator->SetBaseBitmap(image);
  animator->SetPlayState(kfsPlaying);
  return animator;
}

GBall* GBallFactory::Create(int16_t colour) {
  GBall* ball = new GBall;
  const GNamedKeyFrameAnimator* animation =
      config != nullptr ? config->GetParsedBubbleAnimation(colour) : nullptr;
  const int16_t image = config != nullptr ? config->GetBubbleBitmap(colour) : -1;
  const GNamedKeyFrameAnimator* shadowAnimation =
      config != nullptr ? config->GetParsedShadowAnimation() : nullptr;
  const int16_t shadowImage = config != nullptr ? config->GetShadowFrame() : -1;
  GNamedKeyFrameAnimator* bubble = MakeAnimator(skBubble, animation, image, false);
  GNamedKeyFrameAnimator* shadow = MakeAnimator(skShadow, shadowAnimation, shadowImage, true);
  ball->Init(pool, bubble, shadow);
  ball->SetColour(colour);
  ball->SetState(bsDefault);
  return ball;
}
