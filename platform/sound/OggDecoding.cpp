#include "platform/sound/OggDecoding.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <sys/stat.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <new>

#include "host/sound/w32dsound.h"
#include "host/files/w32file.h"

void OggVorbisCloser::operator()(OggVorbis_File* state) const {
  ov_clear(state);
  delete state;
}

namespace {

// The most sample frames `file_bytes` of Ogg Vorbis can decode to. Every
// audio packet takes at least two bytes of the file (a byte of data and its
// lacing value) and gives at most half a long block of frames.
int64_t MostFrames(OggVorbis_File* state, int64_t file_bytes) {
  int longest = 0;
  for (long link = 0; link < ov_streams(state); ++link)
    longest = std::max(longest, vorbis_info_blocksize(ov_info(state, static_cast<int>(link)), 1));
  return file_bytes / 2 * (longest / 2);
}

}  // namespace

OggVorbisState OpenOggVorbis(const char* path, WAVEFORMATEX* format, int64_t* total_samples) {
  FILE* file = host::FOpen(path, "rb");
  if (file == nullptr) return nullptr;
  struct stat st {};
  const int64_t file_bytes = fstat(fileno(file), &st) == 0 ? st.st_size : 0;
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
  if (total_samples != nullptr) {
    // The length comes from the last page's claim: one beyond what the
    // file's bytes can hold is damage, told as a length that is not known.
    const int64_t claimed = ov_pcm_total(state.get(), -1);
    *total_samples = claimed <= MostFrames(state.get(), file_bytes) ? claimed : -1;
  }
  return OggVorbisState(state.release());
}

DWORD DecodeOggVorbis(OggVorbis_File* state, uint8_t* buffer, DWORD size) {
  DWORD written = 0;
  int section = 0;
  while (written < size) {
    int room = static_cast<int>(std::min<DWORD>(size - written, INT_MAX));
    long got = ov_read(state, reinterpret_cast<char*>(buffer + written), room, 0, 2, 1, &section);
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    written += static_cast<DWORD>(got);
  }
  return written;
}
