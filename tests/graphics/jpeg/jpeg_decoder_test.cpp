#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/jpeg/JpegKernels.h"
#include "graphics/store/GMemoryStream.h"
#include "tests/graphics/support/JpegReference.h"

namespace {

using Bytes = std::vector<uint8_t>;
using jpeg_reference::EncodeOptions;
using jpeg_reference::MakePicture;

struct Decoded {
  int begin = 0;
  int error = 0;
  int width = 0;
  int height = 0;
  std::vector<Bytes> lines;
  int last = 0;  // what NextScanline returned when the lines ran out
};

template <typename Decoder>
Decoded DecodeWith(Decoder& decoder, const Bytes& jpeg) {
  GMemoryStream stream;
  stream.SetBuffer(static_cast<uint32_t>(jpeg.size()), jpeg.data());
  Decoded d;
  d.begin = decoder.Begin(&stream);
  d.width = decoder.GetWidth();
  d.height = decoder.GetHeight();
  const uint8_t* line = nullptr;
  uint32_t size = 0;
  while ((d.last = decoder.NextScanline(&line, &size)) == 0 && d.lines.size() <= 8192)
    d.lines.emplace_back(line, line + size);
  d.error = decoder.GetError();
  return d;
}

Decoded Decode(const Bytes& jpeg) {
  GJpegDecoderHolder decoder;
  return DecodeWith(decoder, jpeg);
}

// The vector builds of the pixel work this processor runs.
std::vector<const JpegKernels*> VectorBuilds() {
  std::vector<const JpegKernels*> builds;
  for (const JpegKernels* build : {JpegSse2Kernels(), JpegAvx2Kernels()})
    if (build) builds.push_back(build);
  return builds;
}

// Every build this processor runs: the plain one and the vector ones.
std::vector<const JpegKernels*> Builds() {
  std::vector<const JpegKernels*> builds{&kJpegPlainKernels};
  for (const JpegKernels* build : VectorBuilds()) builds.push_back(build);
  return builds;
}

// Largest difference of any sample from the reference decoder's; our colour
// lines carry a fourth byte per pixel, which must stay 0.
int MaxDifference(const Decoded& ours, const jpeg_reference::Picture& reference) {
  int worst = 0;
  const int components = reference.components;
  const int stride = components == 1 ? 1 : 4;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      for (int c = 0; c < components; ++c) {
        int theirs = reference.samples[(static_cast<size_t>(y) * reference.width + x) * components + c];
        worst = std::max(worst, std::abs(ours.lines[y][x * stride + c] - theirs));
      }
      if (stride == 4) worst = std::max(worst, 256 * ours.lines[y][x * 4 + 3]);
    }
  }
  return worst;
}

constexpr size_t kNotFound = static_cast<size_t>(-1);

// Offset of the first marker `code` at or after `from`, or kNotFound.
size_t FindMarker(const Bytes& jpeg, uint8_t code, size_t from = 0) {
  for (size_t i = from; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
  return kNotFound;
}

bool HasWideQuantTable(const Bytes& jpeg) {
  size_t at = FindMarker(jpeg, 0xDB);
  return at != kNotFound && jpeg[at + 4] >> 4 == 1;
}

bool HasRestartAfterEveryMcu(const Bytes& jpeg) {
  size_t dri = FindMarker(jpeg, 0xDD);
  return dri != kNotFound && jpeg[dri + 5] == 1 && FindMarker(jpeg, 0xD7) != kNotFound;
}

// A restart interval of one MCU row: the interval in the DRI segment is the
// frame's width in MCUs.
bool HasRestartAfterEveryMcuRow(const Bytes& jpeg) {
  const size_t dri = FindMarker(jpeg, 0xDD), sof = FindMarker(jpeg, 0xC0);
  if (dri == kNotFound || sof == kNotFound) return false;
  const int interval = jpeg[dri + 4] << 8 | jpeg[dri + 5];
  const int width = jpeg[sof + 7] << 8 | jpeg[sof + 8];
  const int mcuWidth = 8 * (jpeg[sof + 9] == 1 ? 1 : jpeg[sof + 11] >> 4);
  return interval == (width + mcuWidth - 1) / mcuWidth && FindMarker(jpeg, 0xD0) != kNotFound;
}

Bytes Junk(size_t count) {
  Bytes junk(count);
  for (size_t i = 0; i < count; ++i) junk[i] = static_cast<uint8_t>(i * 7 % 0xF0);
  return junk;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first segment of marker `code` (FF code, length, body) among the
// headers, walked segment by segment up to the scan, or kNotFound.
size_t FindSegment(const Bytes& jpeg, uint8_t code) {
  for (size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF;) {
    if (jpeg[at + 1] == code) return at;
    if (jpeg[at + 1] == 0xDA) break;
    at += 2 + static_cast<size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  return kNotFound;
}

// The component ids of the frame header.
std::vector<int> ComponentIds(const Bytes& jpeg) {
  const size_t sof = FindSegment(jpeg, 0xC0);
  std::vector<int> ids;
  for (int i = 0; i < jpeg[sof + 9]; ++i) ids.push_back(jpeg[sof + 10 + 3 * i]);
  return ids;
}

int AdobeTransform(const Bytes& jpeg) {
  const size_t app14 = FindSegment(jpeg, 0xEE);
  return app14 == kNotFound ? -1 : jpeg[app14 + 4 + 11];
}

bool HasRgbIdsAndAdobeTransform0(const Bytes& jpeg) {
  return ComponentIds(jpeg) == std::vector<int>{'R', 'G', 'B'} && AdobeTransform(jpeg) == 0 &&
         FindSegment(jpeg, 0xE0) == kNotFound;
}

// Renames the three components in the frame and scan headers.
Bytes WithComponentIds(Bytes jpeg, const uint8_t ids[3]) {
  const size_t sof = FindSegment(jpeg, 0xC0);
  const size_t sos = FindSegment(jpeg, 0xDA);
  for (int i = 0; i < 3; ++i) {
    jpeg[sof + 10 + 3 * i] = ids[i];
    jpeg[sos + 5 + 2 * i] = ids[i];
  }
  return jpeg;
}

Bytes WithoutSegment(Bytes jpeg, uint8_t code) {
  const size_t at = FindSegment(jpeg, code);
  const size_t length = static_cast<size_t>(jpeg[at + 2] << 8 | jpeg[at + 3]);
  jpeg.erase(jpeg.begin() + static_cast<std::ptrdiff_t>(at),
             jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
  return jpeg;
}

// Puts a segment right after the start marker.
Bytes WithSegmentFirst(Bytes jpeg, const Bytes& segment) {
  jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
  return jpeg;
}

Bytes AdobeSegment(uint8_t transform) {
  return {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform};
}

const Bytes kJfifSegment = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};

// ---------------------------------------------------------------- matching the reference

struct MatchCase {
  const char* name;
  int width, height, components;
  EncodeOptions options;
  size_t junk;                       // bytes of other data before the start marker
  bool (*fixtureHas)(const Bytes&);  // what the encoded picture must show, if anything
};

EncodeOptions Sampling(int h, int v) {
  EncodeOptions o;
  o.lumaH = h;
  o.lumaV = v;
  return o;
}

EncodeOptions WithRestarts(EncodeOptions o, int interval) {
  o.restartInterval = interval;
  return o;
}

EncodeOptions WideQuant() {
  EncodeOptions o;
  o.quality = 3;
  o.forceBaseline = false;
  return o;
}

EncodeOptions Quality(EncodeOptions o, int quality) {
  o.quality = quality;
  return o;
}

EncodeOptions Rgb(int h, int v) {
  EncodeOptions o = Sampling(h, v);
  o.rgbComponents = true;
  return o;
}

bool HasRgbIdsAndAdobeTransform0(const Bytes& jpeg);

const MatchCase kMatchCases[] = {
    {"grey", 41, 23, 1, {}, 0, nullptr},
    {"h1v1", 40, 24, 3, Sampling(1, 1), 0, nullptr},
    {"h2v1", 41, 23, 3, Sampling(2, 1), 0, nullptr},
    {"h1v2", 41, 23, 3, Sampling(1, 2), 0, nullptr},
    {"h2v2", 41, 23, 3, Sampling(2, 2), 0, nullptr},
    {"h2v2_800x600", 800, 600, 3, Sampling(2, 2), 0, nullptr},
    {"restart_every_mcu_h2v2", 50, 40, 3, WithRestarts(Sampling(2, 2), 1), 0, HasRestartAfterEveryMcu},
    {"restart_every_mcu_grey", 30, 20, 1, WithRestarts({}, 1), 0, HasRestartAfterEveryMcu},
    {"restart_every_row_h2v1", 100, 40, 3, WithRestarts(Sampling(2, 1), 7), 0, HasRestartAfterEveryMcuRow},
    {"restart_every_row_grey", 61, 30, 1, WithRestarts({}, 8), 0, HasRestartAfterEveryMcuRow},
    // Large coefficients, long codes and many stuffed FF bytes.
    {"quality_100_h2v2", 160, 96, 3, Quality(Sampling(2, 2), 100), 0, nullptr},
    {"quality_100_h1v1", 96, 64, 3, Quality(Sampling(1, 1), 100), 0, nullptr},
    {"quality_100_grey", 96, 64, 1, Quality({}, 100), 0, nullptr},
    {"wide_quant_tables", 48, 32, 3, WideQuant(), 0, HasWideQuantTable},
    {"h2v2_17x1", 17, 1, 3, Sampling(2, 2), 0, nullptr},
    {"h2v2_1x17", 1, 17, 3, Sampling(2, 2), 0, nullptr},
    {"h2v2_33x17", 33, 17, 3, Sampling(2, 2), 0, nullptr},
    {"h1v2_17x1", 17, 1, 3, Sampling(1, 2), 0, nullptr},
    {"h2v1_1x17", 1, 17, 3, Sampling(2, 1), 0, nullptr},
    {"grey_33x17", 33, 17, 1, {}, 0, nullptr},
    {"junk_511_before_start", 24, 16, 3, Sampling(2, 2), 511, nullptr},
    {"rgb_h1v1", 40, 24, 3, Rgb(1, 1), 0, HasRgbIdsAndAdobeTransform0},
    {"rgb_h2v2_33x17", 33, 17, 3, Rgb(2, 2), 0, HasRgbIdsAndAdobeTransform0},
};

void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }

class JpegMatch : public testing::TestWithParam<std::tuple<MatchCase, const JpegKernels*>> {};

// Each picture is decoded by each build of the pixel work.
TEST_P(JpegMatch, EveryLineMatchesTheReferenceDecoder) {
  const MatchCase& c = std::get<0>(GetParam());
  Bytes jpeg = jpeg_reference::Encode(MakePicture(c.width, c.height, c.components), c.options);
  if (c.fixtureHas) {
    ASSERT_TRUE(c.fixtureHas(jpeg)) << "the fixture does not show what the case is about";
  }
  jpeg_reference::Picture reference = jpeg_reference::Decode(jpeg);

  JpegDecoder decoder;
  decoder.UseKernels(*std::get<1>(GetParam()));
  Decoded ours = DecodeWith(decoder, Concat(Junk(c.junk), jpeg));
  ASSERT_EQ(ours.begin, 0);
  EXPECT_EQ(ours.error, 0);
  EXPECT_EQ(ours.width, c.width);
  EXPECT_EQ(ours.height, c.height);
  ASSERT_EQ(ours.lines.size(), static_cast<size_t>(c.height));
  EXPECT_EQ(ours.last, 1);
  const size_t lineBytes = static_cast<size_t>(c.width) * (c.components == 1 ? 1 : 4);
  for (const Bytes& line : ours.lines) ASSERT_EQ(line.size(), lineBytes);
  EXPECT_EQ(MaxDifference(ours, reference), 0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, JpegMatch,
                         testing::Combine(testing::ValuesIn(kMatchCases), testing::ValuesIn(Builds())),
                         [](const testing::TestParamInfo<JpegMatch::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param)->name;
                         });

// ---------------------------------------------------------------- the builds of the pixel work

#if defined(__x86_64__)
TEST(JpegKernels, TheProcessorGetsItsWidestVectorBuild) {
  ASSERT_NE(JpegSse2Kernels(), nullptr);
  const JpegKernels* widest = JpegAvx2Kernels() ? JpegAvx2Kernels() : JpegSse2Kernels();
  EXPECT_EQ(JpegVectorKernels(), widest);
  EXPECT_EQ(&JpegBestKernels(), widest);
}
#endif

// Damaged data gives any 16-bit coefficients, where the transform's sums
// wrap: each vector build must wrap exactly as the plain one does. The
// blocks come in an order where flat, sparse and full ones follow each other
// in every way, as the AVX2 build takes neighbours two at a time.
TEST(JpegKernels, EveryBuildTransformsAnyCoefficientsAlike) {
  if (VectorBuilds().empty()) GTEST_SKIP() << "no vector build here";
  std::mt19937 random(11);
  std::uniform_int_distribution<int> any(-32768, 32767), valid(-1024, 1023), pick(0, 3);
  const int16_t extremes[] = {-32768, -32767, -8193, -8192, 8188, 8191, 8192, 32767};
  // Natural positions of the first 13 coding positions.
  const int kFirstZigzag[13] = {0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18};
  constexpr int kBlocks = 601;  // odd: the last block has no neighbour
  std::vector<int16_t> coefficients(kBlocks * 64);
  std::vector<uint8_t> ends(kBlocks, 64);
  const int kOrder[12] = {0, 1, 5, 5, 5, 2, 5, 3, 0, 5, 4, 5};
  for (int b = 0; b < kBlocks; ++b) {
    int16_t* block = &coefficients[b * 64];
    switch (kOrder[b % 12]) {
      case 0:  // flat: only the DC term, any value
        block[0] = b < 48 ? extremes[b / 6] : static_cast<int16_t>(any(random));
        ends[b] = 1;
        break;
      case 1:  // what valid pictures give
        for (int i = 0; i < 64; ++i) block[i] = static_cast<int16_t>(random() % 4 ? 0 : valid(random));
        break;
      case 2:  // anything
        for (int i = 0; i < 64; ++i) block[i] = static_cast<int16_t>(any(random));
        break;
      case 3:  // the extremes
        for (int i = 0; i < 64; ++i) block[i] = extremes[random() % 8];
        break;
      case 4:  // a few large terms in the first row and column
        for (int i = 0; i < 8; ++i) {
          block[i] = static_cast<int16_t>(pick(random) ? 0 : any(random));
          block[i * 8] = static_cast<int16_t>(pick(random) ? 0 : any(random));
        }
        break;
      case 5:  // sparse: anything within the first few coding positions, all in the top left 4x4
        ends[b] = static_cast<uint8_t>(2 + (b / 12 + b) % 12);
        for (int i = 0; i < ends[b]; ++i) block[kFirstZigzag[i]] = extremes[random() % 8];
        if (b / 72 % 2) block[kFirstZigzag[ends[b] - 1]] = static_cast<int16_t>(any(random));
        break;
    }
  }
  std::vector<int16_t> plainCoefficients = coefficients;
  std::vector<uint8_t> plainSamples(kBlocks * 64, 1);
  kJpegPlainKernels.transformBlocks(plainCoefficients.data(), ends.data(), plainSamples.data(), kBlocks);
  // Every build leaves the blocks cleared for the next row.
  EXPECT_EQ(plainCoefficients, std::vector<int16_t>(kBlocks * 64, 0));
  for (const JpegKernels* vector : VectorBuilds()) {
    SCOPED_TRACE(vector->name);
    std::vector<int16_t> vectorCoefficients = coefficients;
    std::vector<uint8_t> vectorSamples(kBlocks * 64, 2);
    vector->transformBlocks(vectorCoefficients.data(), ends.data(), vectorSamples.data(), kBlocks);
    for (int b = 0; b < kBlocks; ++b) {
      SCOPED_TRACE(b);
      ASSERT_TRUE(std::equal(plainSamples.begin() + b * 64, plainSamples.begin() + b * 64 + 64,
                             vectorSamples.begin() + b * 64));
    }
    EXPECT_EQ(vectorCoefficients, std::vector<int16_t>(kBlocks * 64, 0));
  }
}

// Every colour layout and every line of its MCU row, from random samples,
// in rows of an even and an odd number of MCUs (the AVX2 build takes two
// MCUs at a time).
TEST(JpegKernels, EveryBuildConvertsEveryLayoutAlike) {
  if (VectorBuilds().empty()) GTEST_SKIP() << "no vector build here";
  std::mt19937 random(12);
  const struct {
    int scanType, blocks, width, height;
  } layouts[] = {{1, 3, 8, 8}, {2, 4, 16, 8}, {3, 4, 8, 16}, {4, 6, 16, 16}};
  for (const int mcus : {40, 41}) {
    for (const auto& layout : layouts) {
      std::vector<uint8_t> samples(mcus * layout.blocks * 64);
      for (uint8_t& sample : samples) sample = static_cast<uint8_t>(random());
      const size_t lineBytes = mcus * layout.width * 4;
      for (int row = 0; row < layout.height; row += layout.height == 16 && layout.scanType >= 3 ? 2 : 1) {
        SCOPED_TRACE(testing::Message() << mcus << " MCUs, type " << layout.scanType << " row " << row);
        Bytes plain0(lineBytes), plain1(lineBytes);
        kJpegPlainKernels.convertLines(
            {samples.data(), mcus, layout.scanType, row, plain0.data(), plain1.data()});
        EXPECT_NE(plain0, Bytes(lineBytes)) << "the line was not written";
        for (const JpegKernels* vector : VectorBuilds()) {
          SCOPED_TRACE(vector->name);
          Bytes vector0(lineBytes), vector1(lineBytes);
          vector->convertLines({samples.data(), mcus, layout.scanType, row, vector0.data(), vector1.data()});
          EXPECT_EQ(plain0, vector0);
          EXPECT_EQ(plain1, vector1);
        }
      }
    }
  }
}

// Three components coded as red, green and blue are taken as they are, as
// the reference library takes them: by the Adobe marker's transform (0 RGB,
// 1 YCbCr) or, without one, by the ids 'R', 'G', 'B'; a JFIF marker always
// means YCbCr. Each case is checked to be coded as it says, and the colours
// of the RGB ones against the picture itself (a white-ish picture must not
// come out magenta).
TEST(JpegDecoder, ComponentsCodedAsRgbAreNotConverted) {
  const jpeg_reference::Picture picture = MakePicture(32, 16, 3);
  const Bytes rgb = jpeg_reference::Encode(picture, Rgb(1, 1));
  ASSERT_TRUE(HasRgbIdsAndAdobeTransform0(rgb));
  const uint8_t numbered[3] = {1, 2, 3};
  const struct {
    const char* name;
    Bytes jpeg;
    bool asRgb;
  } cases[] = {
      {"ids RGB and Adobe transform 0", rgb, true},
      {"ids RGB, no Adobe marker", WithoutSegment(rgb, 0xEE), true},
      {"ids 1 2 3, Adobe transform 0", WithComponentIds(rgb, numbered), true},
      {"ids RGB, Adobe transform 1", WithSegmentFirst(WithoutSegment(rgb, 0xEE), AdobeSegment(1)), false},
      {"ids 1 2 3, no Adobe marker", WithComponentIds(WithoutSegment(rgb, 0xEE), numbered), false},
      {"ids RGB with a JFIF marker", WithSegmentFirst(WithoutSegment(rgb, 0xEE), kJfifSegment), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const jpeg_reference::Picture reference = jpeg_reference::Decode(c.jpeg);
    const Decoded ours = Decode(c.jpeg);
    ASSERT_EQ(ours.begin, 0);
    ASSERT_EQ(ours.lines.size(), 16u);
    EXPECT_EQ(MaxDifference(ours, reference), 0);
    // The RGB readings stay close to the picture that was coded.
    int worst = 0;
    for (size_t i = 0; i < picture.samples.size(); ++i)
      worst = std::max(worst, std::abs(reference.samples[i] - picture.samples[i]));
    EXPECT_EQ(worst < 64, c.asRgb) << worst;
  }
}

// ---------------------------------------------------------------- refused pictures

Bytes Encoded(int components, EncodeOptions options) {
  return jpeg_reference::Encode(MakePicture(32, 32, components), options);
}

Bytes WithHuffmanSelector(Bytes jpeg, uint8_t selector) {
  jpeg[FindMarker(jpeg, 0xC4) + 4] = selector;
  return jpeg;
}

// Renumbers the second restart marker so that the markers run 0, 2, ...
Bytes WithRestartsOutOfOrder(Bytes jpeg) {
  size_t second = FindMarker(jpeg, 0xD1, FindMarker(jpeg, 0xDA));
  jpeg[second + 1] = 0xD2;
  return jpeg;
}

EncodeOptions Progressive() {
  EncodeOptions o;
  o.progressive = true;
  return o;
}

EncodeOptions ChromaSampling(int h, int v) {
  EncodeOptions o = Sampling(1, 1);  // the reference encoder allows at most 10 blocks per MCU
  o.chromaH = h;
  o.chromaV = v;
  return o;
}

struct RefusedCase {
  const char* name;
  Bytes jpeg;
  int begin;  // Begin's result; when 0 a later line fails
  int error;
};

std::vector<RefusedCase> RefusedCases() {
  Bytes good = Encoded(3, {});
  return {
      {"start_marker_at_512", Concat(Junk(512), good), -1, -217},
      {"cmyk", Encoded(4, {}), -1, -225},
      {"chroma_2x2", Encoded(3, ChromaSampling(2, 2)), -1, -226},
      {"progressive", Encoded(3, Progressive()), -1, 0},
      {"huffman_slot_8", WithHuffmanSelector(good, 0x14), -1, -201},
      {"restarts_out_of_order", WithRestartsOutOfOrder(Encoded(3, WithRestarts({}, 1))), 0, -228},
  };
}

TEST(JpegDecoder, RefusesUnsupportedAndBrokenPicturesWithTheirCodes) {
  for (const RefusedCase& c : RefusedCases()) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.jpeg);
    EXPECT_EQ(d.begin, c.begin);
    EXPECT_EQ(d.last, -1);
    EXPECT_EQ(d.error, c.error);
    if (c.begin == 0) {
      EXPECT_LT(d.lines.size(), 32u);
    }
  }
}

// ---------------------------------------------------------------- crafted pictures

// A one-block picture built segment by segment: every case below changes one
// field of an otherwise valid file.
struct Crafted {
  uint8_t components = 1;
  uint8_t sampling = 0x11;
  uint8_t quantNumber = 0;
  uint8_t scanComponents = 1;
  uint8_t scanTables = 0x00;
  uint8_t acSelector = 0x10;
  std::vector<uint8_t> dcCounts{1};  // codes of lengths 1, 2, ...
  std::vector<uint8_t> dcSymbols{0};
  std::vector<uint8_t> acCounts{1};
  std::vector<uint8_t> acSymbols{0};
  uint8_t entropy = 0x00;  // DC code 0, then AC code 0 (end of block, or a run)

  Bytes Build() const {
    Bytes out{0xFF, 0xD8};
    auto segment = [&out](uint8_t code, const Bytes& body) {
      size_t length = body.size() + 2;
      out.insert(out.end(), {0xFF, code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
      out.insert(out.end(), body.begin(), body.end());
    };
    auto huffman = [](uint8_t selector, const std::vector<uint8_t>& counts,
                      const std::vector<uint8_t>& symbols) {
      Bytes body(17 + symbols.size(), 0);
      body[0] = selector;
      std::copy(counts.begin(), counts.end(), body.begin() + 1);
      std::copy(symbols.begin(), symbols.end(), body.begin() + 17);
      return body;
    };
    Bytes quant{0x00};
    quant.resize(65, 1);
    segment(0xDB, quant);
    Bytes frame{8, 0, 8, 0, 8, components};
    for (uint8_t i = 0; i < components; ++i)
      frame.insert(frame.end(), {uint8_t(i + 1), sampling, quantNumber});
    segment(0xC0, frame);
    segment(0xC4, huffman(0x00, dcCounts, dcSymbols));
    segment(0xC4, huffman(acSelector, acCounts, acSymbols));
    Bytes scan{scanComponents};
    for (uint8_t i = 0; i < scanComponents; ++i) scan.insert(scan.end(), {uint8_t(i + 1), scanTables});
    scan.insert(scan.end(), {0, 63, 0});
    segment(0xDA, scan);
    out.insert(out.end(), {entropy, 0xFF, 0xD9});
    return out;
  }
};

template <typename Change>
Crafted CraftedWith(Change change) {
  Crafted c;
  change(c);
  return c;
}

std::vector<uint8_t> Iota(int count) {
  std::vector<uint8_t> v(count);
  for (int i = 0; i < count; ++i) v[i] = static_cast<uint8_t>(i);
  return v;
}

struct CraftedCase {
  const char* name;
  Crafted picture;
  int begin;
  int error;
};

const CraftedCase kCraftedCases[] = {
    {"valid", {}, 0, 0},
    // Three codes of length 1 cannot exist; the third would fill past the
    // end of the 8-bit look-up table.
    {"codes_outgrow_their_length", CraftedWith([](Crafted& c) {
       c.dcCounts = {3}, c.dcSymbols = {0, 1, 2};
     }),
     -1, -214},
    // Legal codes whose tree needs more nodes than the table holds.
    {"codes_overflow_the_tree", CraftedWith([](Crafted& c) {
       c.acCounts = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, 1, 39, 207};
       c.acSymbols = Iota(255);
     }),
     -1, -214},
    {"dc_category_200", CraftedWith([](Crafted& c) { c.dcSymbols = {200}; }), 0, -220},
    {"dc_category_12", CraftedWith([](Crafted& c) { c.dcSymbols = {12}; }), 0, -220},
    {"horizontal_sampling_0", CraftedWith([](Crafted& c) { c.sampling = 0x01; }), -1, -224},
    {"vertical_sampling_0", CraftedWith([](Crafted& c) { c.sampling = 0x10; }), -1, -224},
    {"sampling_5", CraftedWith([](Crafted& c) { c.sampling = 0x51; }), -1, -224},
    {"quant_table_4", CraftedWith([](Crafted& c) { c.quantNumber = 4; }), -1, -224},
    {"dc_table_4", CraftedWith([](Crafted& c) { c.scanTables = 0x40; }), -1, -230},
    {"undefined_ac_table", CraftedWith([](Crafted& c) { c.scanTables = 0x01; }), -1, -223},
    {"undefined_quant_table", CraftedWith([](Crafted& c) { c.quantNumber = 1; }), -1, -222},
    {"scan_of_one_colour_component", CraftedWith([](Crafted& c) { c.components = 3; }), -1, -230},
    {"ac_slot_8", CraftedWith([](Crafted& c) { c.acSelector = 0x14; }), -1, -201},
    {"run_past_63", CraftedWith([](Crafted& c) { c.acSymbols = {0xF0}; }), 0, -227},
};

TEST(JpegDecoder, RefusesCraftedHeadersAndData) {
  for (const CraftedCase& c : kCraftedCases) {
    SCOPED_TRACE(c.name);
    Decoded d = Decode(c.picture.Build());
    EXPECT_EQ(d.begin, c.begin);
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(d.last, c.error ? -1 : 1);
    if (!c.error) {
      EXPECT_EQ(d.lines, std::vector<Bytes>(8, Bytes(8, 128)));
    }
  }
}

// ---------------------------------------------------------------- the end of the data

TEST(JpegDecoder, KeepsReturningOneAfterTheLastLine) {
  Bytes jpeg = Encoded(3, {});
  GMemoryStream stream;
  stream.SetBuffer(static_cast<uint32_t>(jpeg.size()), jpeg.data());
  GJpegDecoderHolder decoder;
  ASSERT_EQ(decoder.Begin(&stream), 0);
  const uint8_t* line;
  uint32_t size;
  for (int y = 0; y < 32; ++y) ASSERT_EQ(decoder.NextScanline(&line, &size), 0);
  for (int call = 0; call < 3; ++call) EXPECT_EQ(decoder.NextScanline(&line, &size), 1);
}

TEST(JpegDecoder, TruncatedPicturesGiveAllTheirLines) {
  Bytes jpeg = jpeg_reference::Encode(MakePicture(40, 36, 3), {});
  const size_t data = FindMarker(jpeg, 0xDA) + 14;  // first byte after the scan header
  for (size_t cut : {data, data + 1, (data + jpeg.size()) / 2, jpeg.size() - 3}) {
    SCOPED_TRACE(cut);
    Decoded d = Decode(Bytes(jpeg.begin(), jpeg.begin() + cut));
    ASSERT_EQ(d.begin, 0);
    EXPECT_EQ(d.lines.size(), 36u);
    EXPECT_EQ(d.last, 1);
    for (const Bytes& line : d.lines) EXPECT_EQ(line.size(), 160u);
  }
}

TEST(JpegDecoder, TruncatedPictureWithRestartsFailsAtTheMissingMarker) {
  Bytes jpeg = jpeg_reference::Encode(MakePicture(64, 64, 3), WithRestarts({}, 2));
  Decoded d = Decode(Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
  EXPECT_EQ(d.begin, 0);
  EXPECT_EQ(d.error, -228);
  EXPECT_EQ(d.last, -1);
}

TEST(JpegDecoder, OneDecoderServesPictureAfterPicture) {
  jpeg_reference::Picture picture = MakePicture(40, 24, 3);
  Bytes good = jpeg_reference::Encode(picture, Sampling(2, 1));
  GJpegDecoderHolder decoder;
  for (const Bytes& bad : {Encoded(3, Progressive()), Encoded(4, {}), Bytes(good.begin(), good.end() - 200)})
    DecodeWith(decoder, bad);
  Decoded d = DecodeWith(decoder, good);
  ASSERT_EQ(d.lines.size(), 24u);
  EXPECT_EQ(d.error, 0);
  EXPECT_EQ(MaxDifference(d, jpeg_reference::Decode(good)), 0);
}

// ---------------------------------------------------------------- the stream

// Serves a picture in small pieces, then misbehaves as told.
class PiecewiseStream : public GInputStream {
 public:
  enum Ending { kEndFlag, kZeroForever, kFailure, kTooMany };
  PiecewiseStream(const Bytes& data, Ending ending) : data_(data), ending_(ending) {}

  int32_t Read(uint8_t* buffer, int32_t maximum, int32_t* end) override {
    *end = 0;
    if (position_ == data_.size()) {
      if (ending_ == kFailure) return -1;
      if (ending_ == kTooMany) return maximum + 1;
      *end = ending_ == kEndFlag;
      return 0;
    }
    size_t count = std::min<size_t>({static_cast<size_t>(maximum), data_.size() - position_, 7});
    std::copy_n(data_.begin() + position_, count, buffer);
    position_ += count;
    return static_cast<int32_t>(count);
  }

 private:
  Bytes data_;
  Ending ending_;
  size_t position_ = 0;
};

TEST(JpegDecoder, ReadsStreamsPieceByPieceAndStopsOnTheirFailure) {
  Bytes jpeg = jpeg_reference::Encode(MakePicture(128, 128, 1), {});
  ASSERT_GT(jpeg.size(), 4096u) << "the failure must come after the first buffer of input";
  struct Case {
    PiecewiseStream::Ending ending;
    int error;
  };
  for (Case c : {Case{PiecewiseStream::kEndFlag, 0}, Case{PiecewiseStream::kZeroForever, 0},
                 Case{PiecewiseStream::kFailure, -232}, Case{PiecewiseStream::kTooMany, -232}}) {
    SCOPED_TRACE(c.ending);
    PiecewiseStream stream(jpeg, c.ending);
    GJpegDecoderHolder decoder;
    ASSERT_EQ(decoder.Begin(&stream), 0);
    const uint8_t* line;
    uint32_t size;
    int result, lines = 0;
    while ((result = decoder.NextScanline(&line, &size)) == 0) ++lines;
    EXPECT_EQ(decoder.GetError(), c.error);
    EXPECT_EQ(result, c.error ? -1 : 1);
    if (!c.error) {
      EXPECT_EQ(lines, 128);
    }
  }
}

TEST(GMemoryStream, DeliversItsBufferInPiecesAndFlagsTheEnd) {
  const uint8_t data[10] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  GMemoryStream stream;
  uint8_t buffer[16] = {};
  int32_t end = -1;
  EXPECT_EQ(stream.Read(buffer, 16, &end), 0);  // no buffer yet
  EXPECT_EQ(end, 1);
  stream.SetBuffer(sizeof data, data);
  struct Step {
    int32_t maximum, count, end;
    uint8_t first;
  };
  for (Step s :
       {Step{4, 4, 0, 10}, Step{0, 0, 0, 0}, Step{4, 4, 0, 14}, Step{16, 2, 1, 18}, Step{16, 0, 1, 0}}) {
    buffer[0] = 0;
    EXPECT_EQ(stream.Read(buffer, s.maximum, &end), s.count);
    EXPECT_EQ(end, s.end);
    EXPECT_EQ(buffer[0], s.first);
  }
  stream.SetBuffer(sizeof data, data);
  EXPECT_EQ(stream.Read(buffer, 16, &end), 10);
  EXPECT_TRUE(std::equal(data, data + 10, buffer));
}

}  // namespace
