// The pixel side of JpegDecoder: the layout of a frame in MCUs, and the
// plain build of the integer inverse DCT and of the colour conversion that
// turns an MCU row into lines.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "graphics/jpeg/JpegDecoder.h"
#include "graphics/jpeg/JpegKernels.h"

namespace {

constexpr int kMaxBlocksPerRow = 6144;

inline int16_t Wrap16(int64_t value) { return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)); }

inline uint8_t Clamp(int32_t value) {
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Chroma contributions, indexed by the chroma sample. The green ones are
// 16.16 values that are summed before one shift.
struct ColourTables {
  int32_t crToRed[256], cbToBlue[256], crToGreen[256], cbToGreen[256];
};

constexpr ColourTables MakeColourTables() {
  ColourTables t{};
  for (int c = 0; c < 256; ++c) {
    int32_t x = 2 * c - 256;
    t.crToRed[c] = (x * 45941 + 32768) >> 16;   // 1.402 (c - 128), rounded
    t.cbToBlue[c] = (x * 58065 + 32768) >> 16;  // 1.772 (c - 128), rounded
    t.crToGreen[c] = x * -23401;                // -0.71414 (c - 128)
    t.cbToGreen[c] = x * -11277 + 32768;        // -0.34414 (c - 128), plus one half
  }
  return t;
}

constexpr ColourTables kColour = MakeColourTables();

// Converts 8 pixels; each chroma sample serves 1 << kShift of them. Each
// output pixel is red, green, blue and an untouched fourth byte.
template <int kShift>
void ConvertRun(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint8_t* out) {
  for (int i = 0; i < (8 >> kShift); ++i) {
    int32_t red = kColour.crToRed[cr[i]];
    int32_t green = (kColour.crToGreen[cr[i]] + kColour.cbToGreen[cb[i]]) >> 16;
    int32_t blue = kColour.cbToBlue[cb[i]];
    for (int p = 0; p < (1 << kShift); ++p, ++y, out += 4) {
      out[0] = Clamp(*y + red);
      out[1] = Clamp(*y + green);
      out[2] = Clamp(*y + blue);
    }
  }
}

// The same for components coded as red, green and blue: copied as they are.
template <int kShift>
void CopyRun(const uint8_t* red, const uint8_t* green, const uint8_t* blue, uint8_t* out) {
  for (int i = 0; i < (8 >> kShift); ++i) {
    for (int p = 0; p < (1 << kShift); ++p, ++red, out += 4) {
      out[0] = *red;
      out[1] = green[i];
      out[2] = blue[i];
    }
  }
}

// One 8-point pass of the Loeffler-Ligtenberg-Moschytz inverse DCT with
// 13-bit constants, on s[0], s[stride], ... The arithmetic is 32-bit and
// unsigned, so damaged coefficients wrap instead of overflowing; valid ones
// stay far from the limits and give the signed results.
template <typename T>
void Idct8(const T* s, int stride, uint32_t o[8]) {
  auto in = [s, stride](int i) { return static_cast<uint32_t>(static_cast<int32_t>(s[i * stride])); };
  auto k = [](int32_t constant) { return static_cast<uint32_t>(constant); };
  uint32_t s0 = in(0), s1 = in(1), s2 = in(2), s3 = in(3), s4 = in(4), s5 = in(5), s6 = in(6), s7 = in(7);

  uint32_t z1 = (s2 + s6) * k(4433);
  uint32_t t2 = z1 - s6 * k(15137);
  uint32_t t3 = z1 + s2 * k(6270);
  uint32_t t0 = (s0 + s4) << 13;
  uint32_t t1 = (s0 - s4) << 13;
  uint32_t e10 = t0 + t3, e13 = t0 - t3, e11 = t1 + t2, e12 = t1 - t2;

  uint32_t a0 = s7, a1 = s5, a2 = s3, a3 = s1;
  z1 = a0 + a3;
  uint32_t z2 = a1 + a2, z3 = a0 + a2, z4 = a1 + a3;
  uint32_t z5 = (z3 + z4) * k(9633);
  a0 *= k(2446);
  a1 *= k(16819);
  a2 *= k(25172);
  a3 *= k(12299);
  z1 *= k(-7373);
  z2 *= k(-20995);
  z3 = z3 * k(-16069) + z5;
  z4 = z4 * k(-3196) + z5;
  a0 += z1 + z3;
  a1 += z2 + z4;
  a2 += z2 + z3;
  a3 += z1 + z4;

  o[0] = e10 + a3, o[7] = e10 - a3, o[1] = e11 + a2, o[6] = e11 - a2;
  o[2] = e12 + a1, o[5] = e12 - a1, o[3] = e13 + a0, o[4] = e13 - a0;
}

// (value + 2^(shift-1)) >> shift on the wrapped value, arithmetic.
inline int32_t Descale(uint32_t value, int shift) {
  return static_cast<int32_t>(value + (1u << (shift - 1))) >> shift;
}

template <typename T>
bool AcZero(const T* s, int stride) {
  for (int i = 1; i < 8; ++i)
    if (s[i * stride]) return false;
  return true;
}

// Columns first, then rows, rounding as the reference decoder does; a column
// or row without AC terms skips the multiplications. Samples come out
// level-shifted and clamped to 0..255.
void InverseDct(const int16_t* coefficients, uint8_t* samples) {
  int16_t work[64];
  uint32_t o[8];
  for (int col = 0; col < 8; ++col) {
    if (AcZero(coefficients + col, 8)) {
      int16_t value = Wrap16(coefficients[col] * 4);
      for (int i = 0; i < 8; ++i) work[i * 8 + col] = value;
      continue;
    }
    Idct8(coefficients + col, 8, o);
    for (int i = 0; i < 8; ++i) work[i * 8 + col] = Wrap16(Descale(o[i], 11));
  }
  for (int row = 0; row < 64; row += 8) {
    if (AcZero(work + row, 1)) {
      std::memset(samples + row, Clamp(Wrap16(((work[row] + 16) >> 5) + 128)), 8);
      continue;
    }
    Idct8(work + row, 1, o);
    for (int i = 0; i < 8; ++i) samples[row + i] = Clamp(Wrap16(Descale(o[i], 18) + 128));
  }
}

inline uint8_t FlatSample(int16_t dc) { return Clamp(Wrap16(((Wrap16(dc * 4) + 16) >> 5) + 128)); }

void TransformBlocksPlain(int16_t* coefficients, const uint8_t* ends, uint8_t* samples, int count) {
  for (int b = 0; b < count; ++b, coefficients += 64, samples += 64) {
    if (ends[b] <= 1) {
      // Only a DC term: the block is flat.
      std::memset(samples, FlatSample(coefficients[0]), 64);
      coefficients[0] = 0;
    } else {
      InverseDct(coefficients, samples);
      std::memset(coefficients, 0, 64 * sizeof *coefficients);
    }
  }
}

// Each MCU's chroma blocks are its last two; `run` converts 8 pixels of luma.
template <void (*run)(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*)>
void ConvertLinesWith(const JpegLineJob& job) {
  const int r = job.row;
  const int blocks = job.scanType == 1 ? 3 : job.scanType == 4 ? 6 : 4;
  const int mcuBytes = blocks * 64;
  const int lumaRow = (r & 7) * 8;
  const int chromaRow = (job.scanType >= 3 ? r / 2 : r) * 8;
  const uint8_t* mcu = job.samples;
  for (int m = 0; m < job.mcus; ++m, mcu += mcuBytes) {
    const uint8_t* cb = mcu + mcuBytes - 128 + chromaRow;
    const uint8_t* cr = mcu + mcuBytes - 64 + chromaRow;
    switch (job.scanType) {
      case 1:
        run(mcu + lumaRow, cb, cr, job.out0 + m * 32);
        break;
      case 2:
        run(mcu + lumaRow, cb, cr, job.out0 + m * 64);
        run(mcu + 64 + lumaRow, cb + 4, cr + 4, job.out0 + m * 64 + 32);
        break;
      case 3: {
        const uint8_t* y = mcu + (r < 8 ? 0 : 64) + lumaRow;
        run(y, cb, cr, job.out0 + m * 32);
        run(y + 8, cb, cr, job.out1 + m * 32);
        break;
      }
      case 4: {
        const uint8_t* y = mcu + (r < 8 ? 0 : 128) + lumaRow;
        run(y, cb, cr, job.out0 + m * 64);
        run(y + 64, cb + 4, cr + 4, job.out0 + m * 64 + 32);
        run(y + 8, cb, cr, job.out1 + m * 64);
        run(y + 72, cb + 4, cr + 4, job.out1 + m * 64 + 32);
        break;
      }
    }
  }
}

void ConvertLinesPlain(const JpegLineJob& job) {
  if (job.scanType == 1 || job.scanType == 3)
    ConvertLinesWith<ConvertRun<0>>(job);
  else
    ConvertLinesWith<ConvertRun<1>>(job);
}

// Components coded as red, green and blue take the same path in every build.
void CopyLines(const JpegLineJob& job) {
  if (job.scanType == 1 || job.scanType == 3)
    ConvertLinesWith<CopyRun<0>>(job);
  else
    ConvertLinesWith<CopyRun<1>>(job);
}

const JpegKernels& PickKernels() {
  const JpegKernels* vector = JpegVectorKernels();
  return vector ? *vector : kJpegPlainKernels;
}

// Layout of a colour MCU by the luma sampling.
struct ColourLayout {
  int32_t h, v, scanType, blocks, width, height;
};

constexpr ColourLayout kColourLayouts[] = {
    {1, 1, 1, 3, 8, 8},
    {2, 1, 2, 4, 16, 8},
    {1, 2, 3, 4, 8, 16},
    {2, 2, 4, 6, 16, 16},
};

}  // namespace

void JpegDecoder::SetUpFrame() {
  if (componentCount_ == 1) {
    scanType_ = 0;
    blocksPerMcu_ = 1;
    mcuWidth_ = mcuHeight_ = 8;
  } else if (componentCount_ == 3) {
    const Component* c = components_;
    if (c[1].h != 1 || c[1].v != 1 || c[2].h != 1 || c[2].v != 1) return Fail(kJpegBadSampling);
    const ColourLayout* layout =
        std::find_if(std::begin(kColourLayouts), std::end(kColourLayouts),
                     [c](const ColourLayout& l) { return l.h == c[0].h && l.v == c[0].v; });
    if (layout == std::end(kColourLayouts)) return Fail(kJpegBadSampling);
    scanType_ = layout->scanType;
    blocksPerMcu_ = layout->blocks;
    mcuWidth_ = layout->width;
    mcuHeight_ = layout->height;
  } else {
    return Fail(kJpegBadComponentCount);
  }
  // Luma blocks first, then Cb and Cr.
  std::fill(std::begin(blockComponent_), std::end(blockComponent_), 0);
  if (componentCount_ == 3) {
    blockComponent_[blocksPerMcu_ - 2] = 1;
    blockComponent_[blocksPerMcu_ - 1] = 2;
  }

  mcusPerRow_ = (width_ + mcuWidth_ - 1) / mcuWidth_;
  blocksPerRow_ = mcusPerRow_ * blocksPerMcu_;
  if (blocksPerRow_ > kMaxBlocksPerRow) return Fail(kJpegRowTooLarge);
  bytesPerPixel_ = componentCount_ == 1 ? 1 : 4;
  size_t lineBytes = static_cast<size_t>((width_ + 15) & ~15) * bytesPerPixel_ + 8;
  lines_[0] = static_cast<uint8_t*>(Allocate(lineBytes));
  lines_[1] = static_cast<uint8_t*>(Allocate(lineBytes));
  // One block more: the entropy decoder writes zeros just past a block.
  coefficients_ =
      static_cast<int16_t*>(Allocate(static_cast<size_t>(blocksPerRow_ + 1) * 64 * sizeof(int16_t)));
  samples_ = static_cast<uint8_t*>(Allocate(static_cast<size_t>(blocksPerRow_) * 64));
  blockEnds_ = static_cast<uint8_t*>(Allocate(static_cast<size_t>(blocksPerRow_)));
  if (error_) return;
  linesLeft_ = height_;
  rowLinesLeft_ = 0;
}

void JpegDecoder::TransformRow() {
  kernels_->transformBlocks(coefficients_, blockEnds_, samples_, blocksPerRow_);
}

// The next line of the current MCU row. Vertically subsampled pictures make
// two lines at once, so every second call returns the line made before.
const uint8_t* JpegDecoder::ProduceLine() {
  const int r = mcuHeight_ - rowLinesLeft_;
  if ((scanType_ == 3 || scanType_ == 4) && (r & 1)) return lines_[1];
  if (scanType_ == 0) {
    const uint8_t* block = samples_ + (r & 7) * 8;
    for (int m = 0; m < mcusPerRow_; ++m, block += 64) std::memcpy(lines_[0] + m * 8, block, 8);
    return lines_[0];
  }
  const JpegLineJob job{samples_, mcusPerRow_, scanType_, r, lines_[0], lines_[1]};
  if (rgb_)
    CopyLines(job);
  else
    kernels_->convertLines(job);
  return lines_[0];
}

const JpegKernels kJpegPlainKernels = {TransformBlocksPlain, ConvertLinesPlain, "plain"};

const JpegKernels* JpegVectorKernels() {
  const JpegKernels* avx2 = JpegAvx2Kernels();
  return avx2 ? avx2 : JpegSse2Kernels();
}

const JpegKernels& JpegBestKernels() {
  static const JpegKernels& best = PickKernels();
  return best;
}

namespace {
// Makes the choice while the program loads rather than in the first decoding.
[[maybe_unused]] const JpegKernels& kChosenAtLoad = JpegBestKernels();
}  // namespace
