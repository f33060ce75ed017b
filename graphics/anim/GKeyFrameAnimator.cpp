/*
 * Plays a table of frames onto one sprite. Step drives it: while playing, it writes the frame at
 * the current position to the sprite, runs the key frame recorded on it and then adds the speed;
 * while waiting, it only counts down. Key-frame actions, jumps and commands steer the walk by
 * changing the same shared position, speed, wait count and play state. Listener calls come in the
 * middle of these changes and may steer too, so the order of the assignments around them matters.
 */
#include "graphics/anim/GKeyFrameAnimator.h"

#include <algorithm>
#include <cstring>

#include "graphics/sprite/GSprite.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr const char* kInvalidMoveTarget = "cmaMoveToFrame-invalid command parameter: Invalid Keyframe!";
constexpr const char* kInvalidPlayTarget = "cmaMoveToFrame-invalid command parameter:: Invalid Keyframe!";

enum Command : int16_t {
  kCmdMoveTo = 1,
  kCmdPlayBetween = 2,
  kCmdPlayTo = 3,
  kCmdWait = 4,
  kCmdStop = 5,
  kCmdSetSpeed = 6,
};

}  // namespace

void GKeyFrame::SetLabel(const char* text) {
  // Clearing all 20 bytes first keeps the last one zero whatever strncpy copies, and leaves an
  // empty label for null.
  std::memset(label, 0, sizeof label);
  if (text != nullptr) std::strncpy(label, text, kKeyFrameLabelSize - 1);
}

bool GKeyFrame::LabelBeginsWith(const char* text) const {
  // Cutting the text to 19 characters lets a longer one still match the label that was kept from
  // it.
  const size_t n = std::min(std::strlen(text), static_cast<size_t>(kKeyFrameLabelSize - 1));
  return std::strncmp(label, text, n) == 0;
}

bool GKeyFrame::LabelIs(const char* text) const {
  GKeyFrame cut;
  cut.SetLabel(text);
  return std::strcmp(label, cut.label) == 0;
}

void GKeyFrameAnimator::Step() {
  if (sprite == nullptr || frames.Count() == 0) return;
  if (playState == kfsPlaying) {
    PlayStep();
  } else if (playState == kfsWaiting) {
    WaitStep();
  }
}

void GKeyFrameAnimator::PlayStep() {
  const int index = position.ToInt();
  if (index < 0 || index >= frames.Count()) {
    SetPlayState(kfsStopped);
    return;
  }
  const GAnimFrame frame = *frames.At(index);
  // Uses the mask in force before this frame's key frame runs; the mask adopted there counts from
  // the next frame written.
  WriteFrame(frame);
  if (frame.key >= 0) {
    currentKey = frame.key;
    RunKeyFrameAction();
  }
  // Added even after an action: at speed 1, a move to frame 10 leaves position 11, and a wait
  // begun here resumes on the following frame instead of starting the same wait again.
  position += speed;
}

void GKeyFrameAnimator::WaitStep() {
  if (waitCounter > 0) {
    // A count of 2 reaches 0 in two steps, the third sets playing and the fourth writes a frame. A
    // negative count enters neither branch, so the wait goes on.
    --waitCounter;
  } else if (waitCounter == 0) {
    SetPlayState(kfsPlaying);
  }
}

void GKeyFrameAnimator::WriteFrame(const GAnimFrame& frame) {
  if (channelMask & kfcBitmap) {
    sprite->frame = GFixed::FromInt(baseBitmap + frame.bitmap);
    sprite->visible = 1;
  }
  if (channelMask & kfcAlpha) sprite->alpha = frame.alpha;
  if (channelMask & kfcX) sprite->x = origin.x + frame.x;
  if (channelMask & kfcY) sprite->y = origin.y + frame.y;
}

void GKeyFrameAnimator::RunKeyFrameAction() {
  if (!IsKeyFrame(currentKey)) return;
  OnKeyFrame(keyFrames.At(currentKey), currentKey);
  // The listener may have stopped the animator or moved it elsewhere.
  if (!IsKeyFrame(currentKey)) return;
  // Looked up by currentKey after the listener call, so a jump made there brings in the new key
  // frame's mask and action.
  const GKeyFrame keyFrame = *keyFrames.At(currentKey);
  channelMask = keyFrame.channelMask;
  if (actionsEnabled) RunAction(keyFrame);
}

void GKeyFrameAnimator::RunAction(const GKeyFrame& keyFrame) {
  switch (keyFrame.action) {
    case kfaMoveToKeyFrame:
      if (IsKeyFrame(keyFrame.param1)) position = GFixed::FromInt(keyFrames.At(keyFrame.param1)->frame);
      break;
    case kfaSetSpeed:
      SetSpeed(keyFrame.param1);
      break;
    case kfaWait:
      waitCounter = keyFrame.param1;
      SetPlayState(kfsWaiting);
      break;
    case kfaStop:
      SetPlayState(kfsStopped);
      break;
    case kfaSetMirror:
      if (sprite != nullptr) sprite->mirror = static_cast<uint8_t>(keyFrame.param1);
      break;
    default:
      break;
  }
}

void GKeyFrameAnimator::OnKeyFrame(const GKeyFrame* keyFrame, int index) {
  if ((pendingCommand == kCmdPlayBetween || pendingCommand == kCmdPlayTo) && commandTarget == index)
    EnableActions();
  if (listener != nullptr) listener->OnKeyFrame(this, keyFrame, index);
}

void GKeyFrameAnimator::SetPlayState(int state) {
  if (state == kfsPlaying) {
    if (listener != nullptr) listener->OnPlay(this);
  } else if (state == kfsWaiting) {
    if (listener != nullptr) listener->OnWait(this);
  } else if (state == kfsStopped) {
    waitCounter = 0;
    position = GFixed::FromRaw(0);
    currentKey = -1;
    if (listener != nullptr) listener->OnStop(this);
  }
  // Within the callback GetPlayState still gives the old state, and a state the listener sets
  // there is replaced by this one.
  playState = state;
}

void GKeyFrameAnimator::SetBaseBitmap(int16_t index) {
  baseBitmap = index;
  if (sprite != nullptr) sprite->frame = GFixed::FromInt(index);
}

void GKeyFrameAnimator::GoToKeyFrameByLabel(const char* label) {
  if (label == nullptr) return;
  for (int i = 0; i < keyFrames.Count(); ++i) {
    // The first match in table order wins: "Run" finds "RunLeft" if that stands before "Run". An
    // empty text goes to key frame 0.
    if (keyFrames.At(i)->LabelBeginsWith(label)) {
      GoToKeyFrame(static_cast<uint32_t>(i));
      return;
    }
  }
}

void GKeyFrameAnimator::GoToKeyFrame(uint32_t index) {
  if (index >= static_cast<uint32_t>(keyFrames.Count())) return;
  currentKey = static_cast<int>(index);
  position = GFixed::FromInt(keyFrames.At(currentKey)->frame);
  // While playing, the step takes the key frame from the frame record, so where several share a
  // frame, the recorded one runs even if another was asked for.
  Step();
}

void GKeyFrameAnimator::SetSpeed(int n) {
  if (n > 100) {
    speed = GFixed::FromInt(1);
  } else if (n < -100) {
    speed = GFixed::FromInt(-1);
  } else {
    // 25 gives a quarter frame per step, so four steps advance one frame.
    speed = GFixed::Div(GFixed::FromInt(n), GFixed::FromInt(100));
  }
}

void GKeyFrameAnimator::SetDirection(bool forwards) {
  if (forwards != (speed.raw >= 0)) speed = -speed;
}

void GKeyFrameAnimator::EnterKeyFrame(int index) {
  currentKey = index;
  position = GFixed::FromInt(keyFrames.At(index)->frame);
  channelMask = keyFrames.At(index)->channelMask;
  // Position stays on this frame, so a playing step that follows writes it and reports the key
  // frame recorded there again.
  OnKeyFrame(keyFrames.At(index), index);
}

int GKeyFrameAnimator::ExecuteCommand(int16_t command, int a, int b) {
  commandTarget = -1;
  switch (command) {
    case kCmdMoveTo:
      if (!IsKeyFrame(a)) {
        AlertBox(kInvalidMoveTarget);
        return 0;
      }
      pendingCommand = command;
      EnterKeyFrame(a);
      break;
    case kCmdPlayBetween:
      if (!IsKeyFrame(a) || !IsKeyFrame(b)) {
        AlertBox(kInvalidPlayTarget);
        return 0;
      }
      pendingCommand = command;
      commandTarget = b;
      EnterKeyFrame(a);
      SetDirection(b >= a);
      break;
    case kCmdPlayTo:
      if (!IsKeyFrame(a)) {
        AlertBox(kInvalidPlayTarget);
        return 0;
      }
      pendingCommand = command;
      commandTarget = a;
      SetSpeed(b);
      // Only the size of b counts, as the target's side decides the sign: from position 4 to a key
      // frame on frame 10, b = -50 becomes +0.5.
      SetDirection(GFixed::FromInt(keyFrames.At(a)->frame) >= position);
      break;
    case kCmdWait:
      pendingCommand = command;
      waitCounter = a;
      SetPlayState(kfsWaiting);
      break;
    case kCmdStop:
      pendingCommand = command;
      SetPlayState(kfsStopped);
      break;
    case kCmdSetSpeed:
      pendingCommand = command;
      SetSpeed(a);
      break;
    default:
      return 0;
  }
  // Must come last: when a equals b in command 2, entering the key frame has just enabled actions.
  // They are enabled again when playing reaches the target.
  DisableActions();
  return 1;
}

void GKeyFrameAnimator::AddFrame(int16_t bitmap, GFixed x, GFixed y, uint8_t alpha, int16_t key) {
  GAnimFrame frame;
  frame.bitmap = bitmap;
  frame.x = x;
  frame.y = y;
  frame.alpha = alpha;
  frame.key = key;
  frames.Append(frame);
}

void GKeyFrameAnimator::AddKeyFrame(const char* label, uint8_t action, int16_t param1, int16_t param2,
                                    uint8_t mask) {
  // Nothing is linked here: the caller sets this record's frame and gives the matching frame
  // record this key frame's index.
  GKeyFrame keyFrame;
  keyFrame.SetLabel(label);
  keyFrame.action = action;
  keyFrame.param1 = param1;
  keyFrame.param2 = param2;
  keyFrame.channelMask = mask;
  keyFrames.Append(keyFrame);
}

void GKeyFrameAnimator::ResetTables() {
  frames.Clear();
  keyFrames.Clear();
  waitCounter = 0;
  position = GFixed::FromRaw(0);
  currentKey = -1;
  // With every channel on, a loaded animation writes its frames even before its first key frame.
  channelMask = kfcAll;
}
