#pragma once
// An Ogg Vorbis music track decoded piece by piece for the music player's
// streaming buffer. The player keeps one and opens track after track in it.

#include <cstdint>

#include "host/core/w32base.h"
#include "host/sound/w32dsound.h"
#include "platform/sound/OggDecoding.h"

class GOggStream {
 public:
  GOggStream() = default;
  ~GOggStream() = default;
  GOggStream(const GOggStream&) = delete;
  GOggStream& operator=(const GOggStream&) = delete;

  // Closes the open track, then opens the file: 0, or E_INVALIDARG for a null
  // path or a file that cannot be opened or is not Ogg Vorbis.
  HRESULT Open(const char* path);
  // The open track's PCM format (all zero before the first track).
  const WAVEFORMATEX* GetFormat() const { return &format_; }
  // Decodes the next bytes into `buffer` until `size` bytes are written or
  // the track ends; the bytes written go to *written, so a short count means
  // the track has ended. Always 0.
  HRESULT Read(uint8_t* buffer, DWORD size, DWORD* written);
  void Close() { state_.reset(); }

 private:
  OggVorbisState state_;
  WAVEFORMATEX format_{};
};
