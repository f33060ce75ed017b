#pragma once
// A whole Ogg Vorbis sound effect decoded at once, for the effect bank's
// static buffers. Starts empty; a plain local object of its user.

#include <cstdint>
#include <memory>

#include "host/core/w32base.h"
#include "host/sound/w32dsound.h"
#include "platform/sound/OggDecoding.h"

class GOggFile {
 public:
  GOggFile() = default;
  ~GOggFile() = default;
  GOggFile(const GOggFile&) = delete;
  GOggFile& operator=(const GOggFile&) = delete;

  // Closes what is open, then opens the file: 0 with the format and length
  // set, or E_INVALIDARG (the object then empty) for a null path, a file that
  // cannot be opened or is not Ogg Vorbis, or one whose length cannot be told.
  HRESULT Open(const char* path);
  // The PCM length in bytes: sample frames of all logical streams times the
  // block align, but at most the whole frames of the longest sound buffer
  // (DSBSIZE_MAX) for a file that is or claims to be longer; 0 when empty.
  DWORD GetLength() const { return length_; }
  // The PCM format, or null when empty.
  const WAVEFORMATEX* GetFormat() const { return format_.get(); }
  // Decodes into `buffer` until `size` bytes are written or the data ends;
  // the bytes written go to *read. Always 0.
  HRESULT ReadAll(uint8_t* buffer, DWORD size, DWORD* read);
  // Frees the decoding state; the format stays until the next Open.
  void Close();

 private:
  std::unique_ptr<WAVEFORMATEX> format_;
  OggVorbisState state_;
  DWORD length_ = 0;
};
