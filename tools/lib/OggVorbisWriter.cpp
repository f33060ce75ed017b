/*
 * Turns interleaved float samples into Ogg Vorbis bytes in memory and writes them to a file.
 * Samples pass from the encoder's analysis buffer through blocks and packets into the Ogg stream,
 * whose pages are collected in a string. The three header packets go in first, then the audio in
 * chunks, then an end mark and a last flush. The option parser at the end shares no state with the
 * encoder.
 */
#include "tools/lib/OggVorbisWriter.h"

#include <cstdlib>
#include <cstring>

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>

namespace {

// The page points into the stream's own buffers, which later calls reuse, so its bytes are copied
// at once.
void AppendPage(const ogg_page& page, std::string* out) {
  out->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Hands every finished block to the stream and every full page to `out`.
void Drain(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream, std::string* out) {
  ogg_packet packet;
  ogg_page page;
  while (vorbis_analysis_blockout(dsp, block) == 1) {
    vorbis_analysis(block, nullptr);
    vorbis_bitrate_addblock(block);
    while (vorbis_bitrate_flushpacket(dsp, &packet) == 1) {
      ogg_stream_packetin(stream, &packet);
      while (ogg_stream_pageout(stream, &page) != 0) AppendPage(page, out);
    }
  }
}

}  // namespace

std::string EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate, float quality,
                            int serial) {
  std::string out;
  if (channels < 1 || channels > 2) return out;
  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  // The headers end on a page of their own, as decoders expect.
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, &out);

  const size_t frames = samples.size() / static_cast<size_t>(channels);
  constexpr size_t kChunk = 4096;
  // 10000 frames go in as 4096, 4096 and 1808, which keeps the encoder's buffer small.
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kChunk, frames - done);
    float** planes = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c)
        planes[c][i] = std::clamp(samples[(done + i) * channels + c], -1.0f, 1.0f);
    vorbis_analysis_wrote(&dsp, static_cast<int>(n));
    Drain(&dsp, &block, &stream, &out);
    done += n;
  }
  // Zero frames marks the end of the input: the encoder then releases the blocks it held back and
  // flags the last packet. A part-filled page can remain after that, hence the flush below.
  vorbis_analysis_wrote(&dsp, 0);
  Drain(&dsp, &block, &stream, &out);
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(page, &out);

  // Torn down in reverse order, as the block refers to the dsp state and that to `info`.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int rate,
                    float quality, int serial, std::string* error) {
  const std::string bytes = EncodeOggVorbis(samples, channels, rate, quality, serial);
  // Even an empty sample list gives header pages, so empty bytes mean a refusal.
  if (bytes.empty()) {
    *error = "the Vorbis encoder refused the settings";
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing writes out what is still buffered, so a full disk shows in the check below.
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Takes options in pairs: for "--quality 0.4 fx.sfx fx.ogg" `first` goes from 1 to 3, the index
// returned. An option with nothing after it ends the loop and counts as the first other argument.
int ParseEncoderOptions(int argc, char** argv, float* quality, int* serial) {
  int first = 1;
  while (first + 1 < argc && std::strncmp(argv[first], "--", 2) == 0) {
    char* end = nullptr;
    if (std::strcmp(argv[first], "--quality") == 0) {
      *quality = std::strtof(argv[first + 1], &end);
      if (*end != '\0' || *quality < -0.1f || *quality > 1.0f) return -1;
    } else if (std::strcmp(argv[first], "--serial") == 0) {
      *serial = static_cast<int>(std::strtol(argv[first + 1], &end, 10));
      if (*end != '\0') return -1;
    } else {
      return -1;
    }
    first += 2;
  }
  return first;
}
