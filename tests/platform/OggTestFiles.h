#pragma once
// Ogg Vorbis files made for tests with libvorbisenc, so that no sound of
// unknown origin is needed: tones of a chosen length, rate and channel count.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quorvel_test {

// Interleaved 16-bit samples: channel c carries a sine of (c + 1) x `hertz`.
inline std::vector<int16_t> Tone(int frames, int channels, int rate, double hertz, double amplitude = 12000) {
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples.push_back(static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hertz * (c + 1) * i / rate)));
  return samples;
}

namespace detail {

inline void AppendPage(const ogg_page& page, std::string* out) {
  out->append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out->append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Hands every finished block to the stream and every full page to `out`.
inline void Drain(vorbis_dsp_state* dsp, vorbis_block* block, ogg_stream_state* stream, std::string* out) {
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

}  // namespace detail

// `frames` sample frames as an Ogg Vorbis file, each sample (-1..1) given by
// `sample(frame, channel)` as it is encoded, so that a long file needs no
// memory of its length; files of different serial numbers can be chained
// one after the other.
inline std::string EncodeOggOf(int64_t frames, int channels, int rate,
                               const std::function<float(int64_t, int)>& sample, int serial = 1234) {
  vorbis_info info;
  vorbis_info_init(&info);
  vorbis_encode_init_vbr(&info, channels, rate, 0.3f);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  std::string out;
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) detail::AppendPage(page, &out);

  for (int64_t done = 0; done < frames;) {
    const int n = static_cast<int>(std::min<int64_t>(1024, frames - done));
    float** planes = vorbis_analysis_buffer(&dsp, n);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < channels; ++c) planes[c][i] = sample(done + i, c);
    vorbis_analysis_wrote(&dsp, n);
    detail::Drain(&dsp, &block, &stream, &out);
    done += n;
  }
  vorbis_analysis_wrote(&dsp, 0);
  detail::Drain(&dsp, &block, &stream, &out);
  while (ogg_stream_flush(&stream, &page) != 0) detail::AppendPage(page, &out);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// The samples (frames x channels, interleaved) as an Ogg Vorbis file.
inline std::string EncodeOgg(const std::vector<int16_t>& samples, int channels, int rate, int serial = 1234) {
  return EncodeOggOf(
      static_cast<int64_t>(samples.size()) / channels, channels, rate,
      [&](int64_t frame, int channel) { return samples[frame * channels + channel] / 32768.0f; }, serial);
}

// `seconds` of silence as an Ogg Vorbis file, made without holding them.
inline std::string EncodeSilence(double seconds, int channels, int rate) {
  return EncodeOggOf(static_cast<int64_t>(seconds * rate), channels, rate, [](int64_t, int) { return 0.0f; });
}

// The file with its last page claiming that the stream ends at sample frame
// `frames` (the page's granule position), its checksum made anew.
inline std::string WithLastGranule(std::string ogg, int64_t frames) {
  const size_t at = ogg.rfind("OggS");
  auto* header = reinterpret_cast<unsigned char*>(&ogg[at]);
  const long header_len = 27 + header[26];
  long body_len = 0;
  for (int i = 0; i < header[26]; ++i) body_len += header[27 + i];
  for (int i = 0; i < 8; ++i)
    header[6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(frames) >> (8 * i));
  ogg_page page{header, header_len, header + header_len, body_len};
  ogg_page_checksum_set(&page);
  return ogg;
}

}  // namespace quorvel_test
