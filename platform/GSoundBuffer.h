#pragma once
// One sound effect: an Ogg Vorbis file decoded whole into memory and into a
// static DirectSound buffer of its own, so that playing it costs no decoding
// and different effects overlap freely.

#include <cstdint>
#include <memory>

#include "host/sound/w32dsound.h"

class GSoundBuffer {
 public:
  explicit GSoundBuffer(IDirectSound* device) : device_(device) {}
  ~GSoundBuffer();
  GSoundBuffer(const GSoundBuffer&) = delete;
  GSoundBuffer& operator=(const GSoundBuffer&) = delete;

  // Decodes the file and makes a buffer of its length and format with
  // frequency, pan and volume controls. False when the file fails, memory
  // runs out, fewer bytes than the file's length decode, or the buffer
  // cannot be made.
  bool Create(const char* path);
  // Copies the decoded data into the buffer; false when the buffer cannot be
  // locked (the effect would otherwise play silence or garbage).
  bool Fill();
  // Restores and refills a lost buffer; with restart, stops a playing buffer
  // and rewinds it; then plays it once. The result of the buffer's Play.
  HRESULT Play(bool restart);
  // A volume of 0..10000 (see VolumeToAttenuation).
  HRESULT SetVolume(int volume);
  HRESULT SetPan(LONG pan);
  HRESULT SetFrequency(DWORD frequency);
  HRESULT GetFrequency(DWORD* frequency);
  bool IsPlaying();
  // Stops and rewinds.
  HRESULT Stop();

 private:
  std::unique_ptr<uint8_t[]> data_;
  WAVEFORMATEX format_{};
  DWORD length_ = 0;
  IDirectSoundBuffer* buffer_ = nullptr;
  IDirectSound* device_;
};
