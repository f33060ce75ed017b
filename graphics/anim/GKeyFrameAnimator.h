#pragma once
// Flip-book animation of one sprite. The animation is a table of frame
// records (image, alpha, offset) and a table of labelled key frames that sit
// on some of those frames; each key frame carries an action and the mask of
// the frame values written to the sprite from then on. The owner calls Step
// once per game frame: the animator walks a fractional position through the
// frame table at up to one frame per step, writes the current frame to the
// sprite and, on a key frame, tells its listener and runs the action.
//
// An owner starts a segment by jumping to the segment's first key frame by
// label and setting the play state to playing. A segment that must loop ends
// in a key frame that moves back: the move lands on the target's frame and
// the same step advances past it, so the frames after the target repeat and
// the target's own frame is written only when the segment is entered.

#include <cstdint>

#include "base/containers/GArray.h"
#include "base/math/GFixed.h"

class GKeyFrameAnimator;
class GSprite;

// Labels are kept in 20 bytes, always zero-terminated, so at most 19
// characters of a longer label are kept and compared.
constexpr int kKeyFrameLabelSize = 20;

enum GKeyFrameAction : uint8_t {
  kfaMoveToKeyFrame = 0,  // param1: the key frame to move to
  kfaSetSpeed = 1,        // param1: hundredths of a frame per step
  kfaWait = 2,            // param1: steps to wait, negative until the owner resumes
  kfaStop = 3,
  kfaSetMirror = 4,  // param1: 0 none, 1 left-right, 2 upside down, 3 both
  kfaNone = 5,
};

// The channels of a frame record that reach the sprite.
enum GKeyFrameChannel : uint8_t {
  kfcBitmap = 1,
  kfcAlpha = 2,
  kfcX = 4,
  kfcY = 8,
  kfcAll = 255,
};

enum GKeyFramePlayState : int {
  kfsPlaying = 0,
  kfsStopped = 1,
  kfsWaiting = 2,
};

struct GAnimFrame {
  int16_t bitmap = 0;  // added to the animator's base bitmap
  GFixed x = GFixed::FromRaw(0);
  GFixed y = GFixed::FromRaw(0);
  uint8_t alpha = 0;
  // The key frame on this frame, -1 for none. Sixteen bits, so that every
  // key frame a table can hold in practice stays reachable.
  int16_t key = -1;
};

struct GKeyFrame {
  // Copies at most 19 characters and clears the rest of the field.
  void SetLabel(const char* text);
  // True when the label begins with `text` (an empty text matches any label).
  bool LabelBeginsWith(const char* text) const;
  // True when the label equals `text` as SetLabel would keep it.
  bool LabelIs(const char* text) const;

  char label[kKeyFrameLabelSize] = {};
  uint8_t action = kfaNone;
  int16_t param1 = 0;
  int16_t param2 = 0;  // kept and saved; no action reads it
  uint8_t channelMask = 0;
  int16_t frame = 0;   // the frame record the key frame sits on
  int16_t rotate = 0;  // kept and saved, never applied
  int16_t scale = 0;   // kept and saved, never applied
};

// Told of the key frames an animator passes and of its play-state changes.
// Called from inside Step (and the jumps and commands that step at once); a
// listener may steer the animator from there, but must not destroy it.
class GKeyFrameListener {
 public:
  // The record is valid for the duration of the call only.
  virtual void OnKeyFrame(GKeyFrameAnimator* animator, const GKeyFrame* keyFrame, int index) = 0;
  virtual void OnWait(GKeyFrameAnimator* /*animator*/) {}
  virtual void OnStop(GKeyFrameAnimator* /*animator*/) {}
  virtual void OnPlay(GKeyFrameAnimator* /*animator*/) {}

 protected:
  ~GKeyFrameListener() = default;
};

class GKeyFrameAnimator {
 public:
  GKeyFrameAnimator() = default;
  GKeyFrameAnimator(const GKeyFrameAnimator&) = delete;
  GKeyFrameAnimator& operator=(const GKeyFrameAnimator&) = delete;
  virtual ~GKeyFrameAnimator() = default;

  // One step: nothing without a sprite or frames; while playing, the frame
  // at the position is written and its key frame run, then the speed added;
  // running off either end of the table stops. While waiting, counts down
  // and resumes playing when the count is spent.
  virtual void Step();
  virtual void SetListener(GKeyFrameListener* newListener) { listener = newListener; }
  virtual GKeyFrameListener* GetListener() const { return listener; }

  // The file form: key-frame count (u8), frame count (u16), 34-byte key-frame
  // records, 11-byte frame records, little-endian. The loads replace both
  // tables, or on failure leave the animator as it was. Paths lie under the
  // base folder, like every data file the program reads.
  virtual int LoadFile(const char* path);
  // Writes the file form; with nothing to save the file is left empty and the
  // result is 0.
  virtual int SaveFile(const char* path);
  // 0 when the block is shorter than its counts say.
  virtual int LoadFromMemory(const uint8_t* data, uint32_t length);
  // A new buffer (free with delete[]) and its length; 0 with both outputs
  // cleared when there are no frames or the tables exceed the form's counts.
  virtual int SaveToMemory(uint8_t** buffer, uint32_t* length);

  // Playing tells the listener OnPlay, waiting OnWait; stopping rewinds to
  // frame 0, forgets the current key frame and tells OnStop. The state is
  // stored after the listener returns.
  virtual void SetPlayState(int state);
  virtual int GetPlayState() const { return playState; }
  virtual void SetSprite(GSprite* newSprite) { sprite = newSprite; }
  virtual GSprite* GetSprite() const { return sprite; }
  // Added to every frame's offset.
  virtual void SetOrigin(GFixed x, GFixed y) { origin.Set(x, y); }
  // Also shows that image on the sprite, when there is one.
  virtual void SetBaseBitmap(int16_t index);
  virtual int16_t GetBaseBitmap() const { return baseBitmap; }
  // Jumps to the first key frame whose label begins with the text; nothing
  // when none does.
  virtual void GoToKeyFrameByLabel(const char* label);
  // Moves to the key frame's frame and steps at once, which does nothing
  // while stopped: owners set the play state to playing afterwards.
  virtual void GoToKeyFrame(uint32_t index);
  // Commands of a scripted owner: 1 move to key frame a; 2 play from key
  // frame a to key frame b; 3 play to key frame a at speed b; 4 wait a steps;
  // 5 stop; 6 set speed a. Each leaves actions disabled (the key frames
  // passed are only reported) until the owner enables them, or, under
  // commands 2 and 3, until the target key frame is reached, whose action
  // then runs. 0 for an unknown command or an invalid key frame (which is
  // shown to the user and changes nothing else).
  virtual int ExecuteCommand(int16_t command, int a, int b);
  virtual void EnableActions() { actionsEnabled = 1; }
  virtual void DisableActions() { actionsEnabled = 0; }
  virtual int ActionsEnabled() const { return actionsEnabled; }
  // n hundredths of a frame per step, limited to one frame either way.
  virtual void SetSpeed(int n);
  virtual int GetFrameCount() const { return frames.Count(); }
  virtual GFixed GetPosition() const { return position; }
  virtual void SetPosition(int16_t frame) { position = GFixed::FromInt(frame); }
  // Reports a key frame to the listener; the target of commands 2 and 3
  // enables actions first, so that its own action runs.
  virtual void OnKeyFrame(const GKeyFrame* keyFrame, int index);
  // Runs the current key frame: report, adopt its channel mask, and when
  // actions are enabled, its action. A key frame outside the table does
  // nothing, and so does a move to one.
  virtual void RunKeyFrameAction();
  virtual void AddFrame(int16_t bitmap, GFixed x, GFixed y, uint8_t alpha, int16_t key);
  // The key frame sits on frame 0 until its `frame` is set.
  virtual void AddKeyFrame(const char* label, uint8_t action, int16_t param1, int16_t param2, uint8_t mask);

  GArray<GAnimFrame> frames;
  GArray<GKeyFrame> keyFrames;
  GKeyFrameListener* listener = nullptr;  // not owned
  GFixedPos origin{GFixed::FromRaw(0), GFixed::FromRaw(0)};
  GSprite* sprite = nullptr;  // not owned
  GFixed speed = GFixed::FromInt(1);
  GFixed position = GFixed::FromRaw(0);
  int currentKey = 0;
  int waitCounter = 0;
  // Zero until the first key frame is reached, so an animation built by
  // AddFrame and AddKeyFrame writes nothing before it; the loaders set 255.
  uint8_t channelMask = 0;
  int playState = kfsStopped;
  int16_t baseBitmap = 0;
  int actionsEnabled = 1;
  int16_t pendingCommand = 0;  // the last command executed, 0 before the first
  int commandTarget = -1;      // the key frame at which commands 2 and 3 end

 protected:
  bool IsKeyFrame(int index) const { return index >= 0 && index < keyFrames.Count(); }
  // Empties both tables and rewinds, as every loader does first; the play
  // state is left alone.
  void ResetTables();

 private:
  void PlayStep();
  void WaitStep();
  void WriteFrame(const GAnimFrame& frame);
  void RunAction(const GKeyFrame& keyFrame);
  // Moves onto the key frame, takes its mask and reports it, without its action.
  void EnterKeyFrame(int index);
  // The speed made non-negative when `forwards`, else non-positive.
  void SetDirection(bool forwards);
};
