/*
 * Opens an Ogg Vorbis file and decodes it to 16-bit PCM in the caller's memory. OpenOggVorbis
 * fills in the wave format and hands over the decoder state, from which DecodeOggVorbis then reads
 * on from wherever the last call stopped.
 */
#include "platform/OggDecoding.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

#include "host/w32dsound.h"
#include "host/w32file.h"

// ov_clear also closes the FILE that ov_open took over, so nobody else may close it.
void OggVorbisCloser::operator()(OggVorbis_File* state) const {
  ov_clear(state);
  delete state;
}

OggVorbisState OpenOggVorbis(const char* path, WAVEFORMATEX* format, int64_t* total_samples) {
  FILE* file = host::FOpen(path, "rb");
  if (file == nullptr) return nullptr;
  std::unique_ptr<OggVorbis_File> state(new (std::nothrow) OggVorbis_File());
  // A refused file stays open: the library closes only files it accepted.
  if (!state || ov_open(file, state.get(), nullptr, 0) != 0) {
    std::fclose(file);
    return nullptr;
  }
  const vorbis_info* info = ov_info(state.get(), -1);
  const auto channels = static_cast<WORD>(info->channels);
  const auto rate = static_cast<DWORD>(info->rate);
  const auto align = static_cast<WORD>(2 * channels);
  *format = WAVEFORMATEX{WAVE_FORMAT_PCM, channels, rate, rate * align, align, 16, 0};
  // Counted per channel: in stereo, 1000 samples decode to 4000 bytes.
  if (total_samples != nullptr) *total_samples = ov_pcm_total(state.get(), -1);
  return OggVorbisState(state.release());
}

DWORD DecodeOggVorbis(OggVorbis_File* state, uint8_t* buffer, DWORD size) {
  DWORD written = 0;
  int section = 0;
  while (written < size) {
    int room = static_cast<int>(std::min<DWORD>(size - written, INT_MAX));
    long got = ov_read(state, reinterpret_cast<char*>(buffer + written), room, 0, 2, 1, &section);
    // A hole is a gap in the data, and decoding goes on after it. The end (0) or another error
    // stops the loop, leaving a count below `size`.
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    written += static_cast<DWORD>(got);
  }
  return written;
}
