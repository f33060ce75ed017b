#pragma once
// What the two Ogg Vorbis sources share: a file opened through the vorbisfile
// library, the PCM format they describe it with, and the decoding loop.

#include <cstdint>
#include <memory>

#include "host/core/w32base.h"

struct OggVorbis_File;
struct WAVEFORMATEX;

struct OggVorbisCloser {
  // Clears the library's state, which closes the file, and frees it.
  void operator()(OggVorbis_File* state) const;
};
using OggVorbisState = std::unique_ptr<OggVorbis_File, OggVorbisCloser>;

// Opens an Ogg Vorbis file (paths as host::FOpen takes them) and fills
// `format` with 16-bit PCM of the stream's channels and rate and
// `total_samples` (when given) with the sample frames of all its logical
// streams (negative when the library cannot tell, or when the file claims more
// than its bytes can hold). Null when the file cannot be opened or is not Ogg
// Vorbis; the file is then closed again.
OggVorbisState OpenOggVorbis(const char* path, WAVEFORMATEX* format, int64_t* total_samples);

// Decodes little-endian signed 16-bit samples into `buffer` until `size`
// bytes are written or the data ends, and returns the bytes written. A hole
// in the data is skipped; any other decoding error ends the data.
DWORD DecodeOggVorbis(OggVorbis_File* state, uint8_t* buffer, DWORD size);
