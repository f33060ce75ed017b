#include "game/GBall.h"

#include <cstring>

namespace {

// A clip that ends by itself, and the label its end frame carries.
struct ClipEnd {
  const char* clip;
  const char* endLabel;
};
constexpr ClipEnd kClipEnds[] = {{"stAppear", "stAppearEnd"}, {"stDropDown", "stDropDownEnd"}};

}  // namespace

GBall::~GBall() = default;

void GBall::Init(GSpritePool* spritePool) { pool = spritePool; }

void GBall::SetAnimSpeed(int /*percent*/) {}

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
    default:  // 0, 3 and 8 only store the state; 7 hides sprites it does not have
      break;
  }
}

void GBall::Update() {
  if (state != bsWaitHighlight) return;
  if (delay > 0)
    --delay;
  else
    SetState(bsHighlighted);
}

// Without an animator nothing plays, so a clip that would end by itself ends
// now; otherwise the bubble would wait for an end that never comes.
void GBall::PlayClip(const char* label) {
  for (const ClipEnd& end : kClipEnds)
    if (std::strcmp(label, end.clip) == 0) OnClipEnd(end.endLabel);
}

void GBall::OnClipEnd(const char* label) {
  if (std::strcmp(label, "stDropDownEnd") == 0)
    SetState(bsFinished);
  else if (std::strcmp(label, "stAppearEnd") == 0)
    SetState(bsDefault);
}

void GBallFactory::Init(void* ownerOfBalls, GGameConfig* gameConfig, GSpritePool* spritePool) {
  owner = ownerOfBalls;
  config = gameConfig;
  pool = spritePool;
}

GBall* GBallFactory::Create(int16_t colour) {
  GBall* ball = new GBall;
  ball->Init(pool);
  ball->SetColour(colour);
  ball->SetState(bsDefault);
  return ball;
}
