#pragma once
// One sound effect: an Ogg Vorbis file decoded whole into a static
// DirectSound buffer of its own, so that playing it costs no decoding and
// different effects overlap freely. The decoded sound is held once, in the
// buffer: a lost buffer is decoded again from the file.

#include <cstdint>
#include <string>
#include <vector>

#include "host/sound/w32dsound.h"

class GOggFile;

class GSoundBuffer {
 public:
  explicit GSoundBuffer(IDirectSound* device) : device_(device) {}
  ~GSoundBuffer();
  GSoundBuffer(const GSoundBuffer&) = delete;
  GSoundBuffer& operator=(const GSoundBuffer&) = delete;

  // Decodes the file, then makes a buffer of its length and format with
  // frequency, pan and volume controls holding the sound. False when the file
  // fails, fewer bytes than the file's length decode (the memory taken grows
  // only with what decodes, whatever length the file claims), or the buffer
  // cannot be made or locked (the effect would otherwise play silence or
  // garbage).
  bool Create(const char* path);
  // Made as Create would make it from `same`'s file, without reading the
  // file again: a copy of the samples `same` holds, or, when it holds none
  // (unloaded), nothing until Reload. False only when the buffer cannot be
  // made or locked.
  bool CreateLike(GSoundBuffer& same);
  const std::string& Path() const { return path_; }
  bool IsLoaded() const { return buffer_ != nullptr; }
  // Decodes the file named to Create into the buffer again; false as for
  // Create, or when the file no longer has the buffer's length.
  bool Fill();
  // Lets the buffer and its sound go; the effect keeps its file. Until
  // Reload, the effect plays nothing and is never playing.
  void Unload();
  // Makes the buffer again from the file after Unload (at the file's own
  // rate); true at once when the buffer is there.
  bool Reload();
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
  bool Decode(GOggFile& file);
  // Decodes the file's first `length` bytes of samples into `pcm`, which
  // grows only as far as they decode; false when fewer decode.
  static bool DecodeWhole(GOggFile& file, DWORD length, std::vector<uint8_t>& pcm);
  bool MakeBuffer();

  std::string path_;
  WAVEFORMATEX format_{};
  DWORD length_ = 0;
  IDirectSoundBuffer* buffer_ = nullptr;
  IDirectSound* device_;
};
