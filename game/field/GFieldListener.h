#pragma once
// What a field reports to its owner. The field calls these only when a
// listener is set.

#include <cstdint>

struct GShotRecord;

class GFieldListener {
 public:
  virtual ~GFieldListener() = default;
  // After each solo shot that removed nothing, and at level set-up.
  virtual void OnShotsLeftChanged(int16_t shotsLeft) = 0;
  // When the new-line countdown restarts, and at level set-up.
  virtual void OnShotsPerLineChanged(int16_t shotsPerLine) = 0;
  // At level set-up, with the level index + 1.
  virtual void OnLevelChanged(int32_t level) = 0;
  // After each shot is scored, and at level set-up: the running score.
  virtual void OnScoreChanged(int32_t score) = 0;
  // In every update once the level is complete and the bursts are over,
  // with the index of the level completed.
  virtual void OnLevelComplete(int32_t level) = 0;
  // In every update once a lost level's field is cleared, and on a click.
  virtual void OnLevelFailed() = 0;
  // When the field becomes ready for the first shot of a level.
  virtual void OnLevelStarted() = 0;
  // Replay only: the next recorded shot, null when the log is exhausted.
  virtual void OnReplayShotReady(GShotRecord* record) = 0;
};
