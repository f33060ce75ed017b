#pragma once
// The game's sound effects: up to 256, each decoded whole (up to
// GSoundBuffer's cap) into a buffer of its own, whose samples the effects of
// one file share, and addressed by an integer id. Playing an effect that
// still plays with restart cuts it and starts it again; different effects
// overlap.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/sound/w32dsound.h"
#include "platform/sound/GSoundBuffer.h"

class GSoundBank {
 public:
  static constexpr int kMaxEffects = 256;

  // The folder (kept up to 1023 bytes; "SOUNDS\" when null) is put before
  // the numbered file names of LoadEffects. The bank shows nothing, so it
  // has no use for its owner window.
  GSoundBank(IDirectSound* device, HWND owner, const char* folder);
  ~GSoundBank() = default;
  GSoundBank(const GSoundBank&) = delete;
  GSoundBank& operator=(const GSoundBank&) = delete;

  // Discards every effect, then adds ids 0..count - 1 from "<folder><id>.ogg";
  // files that cannot be loaded are skipped.
  void LoadEffects(int count);
  // Loads the file (the path as given) as effect `id`, replacing an effect of
  // that id; at full volume, centred, at the file's own rate. 1 when added;
  // 0 for a negative id, a full bank, or a file that cannot be loaded.
  int AddEffect(int id, const char* path);
  // Deletes the effect; the last effect takes its place. Nothing for an id
  // not in the bank.
  void RemoveEffect(int id);
  // The index of the effect with that id, or -1.
  int Find(int id) const;
  // Sets the effect's volume and pan and plays it once; nothing while the
  // bank is disabled or for an id not in the bank.
  void Play(int id, bool restart);
  // Stops and rewinds the effect, or every playing effect for a negative id.
  void Stop(int id);
  // Disabling stops every effect and lets the decoded sounds go; Play does
  // nothing until enabled again, which decodes the effects' files anew.
  void Enable(bool on);
  // Stores a volume of 0..10000 for the effect and applies it at once; other
  // values and unknown ids are ignored.
  void SetEffectVolume(int id, int volume);
  // Whether the effect plays; for an id not in the bank, whether any does.
  bool IsPlaying(int id) const;

 private:
  struct Entry {
    int32_t id;
    int32_t pan;
    int volume;
    std::unique_ptr<GSoundBuffer> buffer;
  };
  void ApplyVolume(Entry& entry) const;
  // The effect among the first `before` made from the file `path`.
  GSoundBuffer* WithFile(const std::string& path, size_t before) const;

  char folder_[1024];
  IDirectSound* device_;
  int master_;
  bool enabled_ = true;
  std::vector<Entry> entries_;
};
