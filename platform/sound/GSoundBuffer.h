#pragma once
// One sound effect: an Ogg Vorbis file decoded whole into a static
// DirectSound buffer of its own, so that playing it costs no decoding and
// different effects overlap freely. The decoded sound is held once, in the
// buffer, and shared by the effect's copies: a lost buffer is decoded again
// from the file.

#include <cstdint>
#include <string>

#include "host/sound/w32dsound.h"

class GOggFile;

class GSoundBuffer {
 public:
  explicit GSoundBuffer(IDirectSound* device) : device_(device) {}
  ~GSoundBuffer();
  GSoundBuffer(const GSoundBuffer&) = delete;
  GSoundBuffer& operator=(const GSoundBuffer&) = delete;

  // The most bytes of samples an effect holds: a minute of the output's
  // own format (44.1 kHz 16-bit stereo, 10.6 MB; two minutes of mono). The
  // data set's longest effect is 2.6 s of mono, and an effect is a short
  // sound: a longer file is cut there, so that no file, however long it
  // really is or claims to be, costs more.
  static constexpr DWORD kMostBytes = 60 * 44100 * 4;

  // Makes a buffer of the file's format and length (its first kMostBytes
  // when longer) with frequency, pan and volume controls, and decodes the
  // file straight into it. False, before anything is decoded, when the file
  // fails or the device refuses its format; false when fewer bytes than that
  // length decode or the buffer cannot be locked (the effect would otherwise
  // play silence or garbage).
  bool Create(const char* path);
  // Made as Create would make it from `same`'s file, without reading the
  // file again: a duplicate buffer sharing the samples `same` holds, or,
  // when it holds none (unloaded), nothing until Reload. False only when the
  // buffer cannot be made.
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
  // Decodes the file's first `length_` bytes of samples into the buffer;
  // false when fewer decode.
  bool Decode(GOggFile& file);
  // The bytes of the file's samples an effect holds.
  static DWORD HeldLength(const GOggFile& file);
  bool MakeBuffer();

  std::string path_;
  WAVEFORMATEX format_{};
  DWORD length_ = 0;
  IDirectSoundBuffer* buffer_ = nullptr;
  IDirectSound* device_;
};
