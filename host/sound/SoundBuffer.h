#pragma once
// A DirectSound buffer as the device, the notification object and the mixer
// see it. Its members are defined in w32dsound.cpp, beside the device that
// makes it. Only host/sound/ includes it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "host/sound/Mixer.h"
#include "host/sound/w32dsound.h"
#include "host/test/w32test_audio.h"

namespace host::sound {

class DirectSound;

// One buffer, primary or secondary. The primary buffer only takes the output
// format; everything else belongs to secondary buffers. All state is guarded
// by the mixer's mutex, which the mixer holds while it mixes.
class SoundBuffer final : public IDirectSoundBuffer {
 public:
  SoundBuffer(DirectSound* device, DWORD flags, const WAVEFORMATEX* format, std::shared_ptr<uint8_t[]> data,
              DWORD bytes);
  // A buffer of the same samples, format, controls and settings, stopped at
  // its start (IDirectSound::DuplicateSoundBuffer).
  HRESULT Duplicate(IDirectSoundBuffer** duplicate);

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
  HRESULT GetFrequency(DWORD* frequency) override;
  HRESULT GetPan(LONG* pan) override;
  HRESULT GetStatus(DWORD* status) override;
  HRESULT GetVolume(LONG* volume) override;
  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override;
  HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
  HRESULT SetCurrentPosition(DWORD offset) override;
  HRESULT SetFormat(const WAVEFORMATEX* format) override;
  HRESULT SetFrequency(DWORD frequency) override;
  HRESULT SetPan(LONG pan) override;
  HRESULT SetVolume(LONG volume) override;
  HRESULT Stop() override;
  HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
  HRESULT Restore() override;

  HRESULT SetNotifications(DWORD count, const DSBPOSITIONNOTIFY* positions);

  // With the mixer's mutex held: adds `frames` output frames of this buffer,
  // from `ahead` frames after its state, to `mix`. False when the buffer does
  // not play there.
  bool MixInto(int32_t* mix, size_t frames, int64_t ahead) const;
  // With the mixer's mutex held: moves the buffer's state on by `frames`
  // output frames, as playing them would, and appends the events of the
  // notifications passed.
  void Advance(int64_t frames, std::vector<HANDLE>* fired);
  // With the mixer's mutex held: the buffer starts playing where the queue's
  // rewrite begins, however late the stream's thread writes it, rather than
  // where the change was made (which the server may have played by then).
  void Hold() { held_ = true; }
  void EndHold() { held_ = false; }
  w32test::SoundBufferState State() const;
  bool Playing() const { return playing_ && !lost_; }
  void Lose(int failed_restores);

 private:
  ~SoundBuffer() override;
  bool Primary() const { return (flags_ & DSBCAPS_PRIMARYBUFFER) != 0; }
  uint32_t Frames() const { return bytes_ / format_.nBlockAlign; }
  DWORD Rate() const { return frequency_ != 0 ? frequency_ : format_.nSamplesPerSec; }
  // Play cursor steps (32.32 frames) per output frame.
  uint64_t Step() const { return (static_cast<uint64_t>(Rate()) << 32) / kOutputRate; }
  // The play cursor `frames` output frames on; false when the buffer no
  // longer plays there (it never did, or a one-shot buffer has ended).
  bool Ahead(int64_t frames, uint64_t* position) const;
  void ReadFrame(uint32_t index, float* left, float* right) const;
  void Sample(uint64_t position, float* left, float* right) const;
  void CollectNotifications(uint64_t start, uint64_t travelled, std::vector<HANDLE>* fired) const;
  HRESULT NeedsControl(DWORD control) const;
  // A control's value, for a buffer that has the control.
  template <typename T>
  HRESULT Load(DWORD control, T SoundBuffer::*member, T* value) {
    if (HRESULT hr = NeedsControl(control); FAILED(hr)) return hr;
    std::lock_guard<std::mutex> lock(TheMixer().mutex);
    *value = this->*member;
    return DS_OK;
  }
  // Sets a control's value, for a buffer that has the control and a value in
  // its range.
  template <typename T>
  HRESULT Store(DWORD control, bool in_range, T SoundBuffer::*member, T value);

  DirectSound* device_;
  std::atomic<ULONG> refs_{1};
  const DWORD flags_;
  WAVEFORMATEX format_{};
  std::shared_ptr<uint8_t[]> data_;  // shared with the buffer's duplicates
  const DWORD bytes_;
  uint64_t position_ = 0;  // in frames, 32.32 fixed point
  bool playing_ = false;
  bool looping_ = false;
  bool lost_ = false;
  bool held_ = false;  // not moved on until the rewrite is written
  int failed_restores_ = 0;
  LONG volume_ = DSBVOLUME_MAX;
  LONG pan_ = 0;
  DWORD frequency_ = DSBFREQUENCY_ORIGINAL;
  std::vector<DSBPOSITIONNOTIFY> notifications_;
};

}  // namespace host::sound
