#include "graphics/jpeg/JpegDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "graphics/jpeg/JpegKernels.h"

namespace {

// Coding (zigzag) position -> natural row-major position in the 8x8 block.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kMaxDcCategory = 11;  // 8-bit samples give DC differences of at most 11 bits
constexpr int kTreeSize = 512;
constexpr int kLookBits = 11;

// Look-ahead entries: the length of the code and its value bits in bits
// 0-5, the code's length in bits 8-12, 63 less the value's bit count in
// bits 16-21 and, for AC codes, how far the coding position moves in bits
// 24-31: the run plus one, or kEndStep for the end of the block. Every code
// that fits has an entry that is not 0.
constexpr int kEndStep = 80;
// An end of block moves the position past 63 by more than any run can, so
// that one comparison ends the block both ways and tells them apart; the
// positions it reaches lead to a zero (padded) quantisation step and to the
// first coefficient of the next block, so nothing is written there.
constexpr int kPaddedPositions = 63 + kEndStep;

constexpr uint32_t LookEntry(int length, int size, int step) {
  return static_cast<uint32_t>((length + size) | length << 8 | (63 - size) << 16 | step << 24);
}

struct PaddedZigzag {
  uint8_t at[kPaddedPositions];
};

constexpr PaddedZigzag MakePaddedZigzag() {
  PaddedZigzag z{};
  for (int i = 0; i < kPaddedPositions; ++i) z.at[i] = i < 64 ? kZigzag[i] : 64;
  return z;
}

constexpr PaddedZigzag kNatural = MakePaddedZigzag();

constexpr int kRestartSearchLimit = 1536;
constexpr int kMaxDimension = 8192;

bool IsFrameOrScanMarker(int code) {
  return (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) || code == 0xD8 ||
         code == 0xD9 || code == 0xDA;
}

}  // namespace

// Counts of the codes of each length (index 1-16) and their symbols in code order.
struct JpegDecoder::HuffmanSpec {
  uint8_t counts[17];
  uint8_t symbols[256];
};

// look: indexed by the next kLookBits bits; LookEntry of the code that
// starts there, 0 for longer codes, where no code starts and for DC values
// longer than 11 bits.
// fast: indexed by the next 8 bits; (length << 8 | symbol) for codes of up to
// 8 bits, a negative tree node for longer ones, 0 where no code starts.
// tree: node n has its 1-child at [-n - 1] and its 0-child at [-n]; a child is
// a node, 0x100 | symbol for a leaf, or 0 where no code continues.
struct JpegDecoder::HuffmanTable {
  uint32_t look[1 << kLookBits];
  int32_t fast[256];
  int32_t tree[kTreeSize];
};

JpegDecoder* JpegDecoder::Create() { return new (std::nothrow) JpegDecoder; }

JpegDecoder::JpegDecoder() : kernels_(&JpegBestKernels()) {}

JpegDecoder::~JpegDecoder() { FreePool(); }

// ---------------------------------------------------------------- memory

void* JpegDecoder::Allocate(size_t bytes) {
  if (error_) return nullptr;
  if (poolCount_ == kPoolSize) {
    Fail(kJpegTooManyAllocations);
    return nullptr;
  }
  void* block = std::calloc(1, bytes);
  if (!block) {
    Fail(kJpegOutOfMemory);
    return nullptr;
  }
  pool_[poolCount_++] = block;
  return block;
}

void JpegDecoder::FreePool() {
  for (int i = 0; i < poolCount_; ++i) std::free(pool_[i]);
  poolCount_ = 0;
  std::fill(std::begin(huffmanSpecs_), std::end(huffmanSpecs_), nullptr);
  std::fill(std::begin(huffmanTables_), std::end(huffmanTables_), nullptr);
  std::fill(std::begin(quantTables_), std::end(quantTables_), nullptr);
  coefficients_ = nullptr;
  blockEnds_ = nullptr;
  samples_ = nullptr;
  lines_[0] = lines_[1] = nullptr;
}

// The first error wins; the work in progress notices it at its next check and
// the caller's entry point releases everything.
void JpegDecoder::Fail(int32_t code) {
  if (!error_) error_ = code;
}

int JpegDecoder::Stop() {
  FreePool();
  stream_ = nullptr;
  ready_ = false;
  return -1;
}

// ---------------------------------------------------------------- input

bool JpegDecoder::Refill() {
  if (streamEnded_ || !stream_ || error_) return false;
  uint8_t* buffer = input_ + kPushBackRoom;
  int32_t got = 0;
  while (got < kInputSize) {
    int32_t end = 0;
    int32_t want = kInputSize - got;
    int32_t n = stream_->Read(buffer + got, want, &end);
    if (n < 0 || n > want) {
      Fail(kJpegReadFailed);
      streamEnded_ = true;
      return false;
    }
    got += n;
    // A read that brings nothing ends the data too, so a source that never
    // raises its end flag cannot hold the decoder in this loop.
    if (end || n == 0) {
      streamEnded_ = true;
      break;
    }
  }
  pos_ = buffer;
  left_ = got;
  return got > 0;
}

// Past the end of the data the input reads FF D9 (end of image) for ever, so
// every search for a marker ends.
uint8_t JpegDecoder::FillerByte() {
  fillerToggle_ = !fillerToggle_;
  return fillerToggle_ ? 0xFF : 0xD9;
}

uint16_t JpegDecoder::Plain16() {
  uint16_t high = PlainByte();
  return static_cast<uint16_t>(high << 8 | PlainByte());
}

void JpegDecoder::PushBack(uint8_t byte) {
  // At most a marker's two bytes are ever pushed back in a row, well within the room.
  if (pos_ == input_) return;
  *--pos_ = byte;
  ++left_;
}

void JpegDecoder::SkipBytes(int32_t count) {
  while (count > 0 && (left_ > 0 || Refill())) {
    int32_t step = std::min(count, left_);
    pos_ += step;
    left_ -= step;
    count -= step;
  }
}

// Inside entropy-coded data FF 00 stands for FF; any other byte after FF is a
// marker, which stays in the input while the decoder reads 1-bits.
uint8_t JpegDecoder::EntropyByte() {
  if (markerReached_ || (left_ == 0 && !Refill())) return 0xFF;
  uint8_t byte = *pos_++;
  --left_;
  if (byte != 0xFF) return byte;
  uint8_t next = PlainByte();
  if (next != 0) {
    PushBack(next);
    PushBack(0xFF);
    markerReached_ = true;
  }
  return 0xFF;
}

namespace {

// The worst block takes 27 bits of DC and 63 codes of 31 bits; the reader
// holds up to 8 bytes more and reads 8 at a time.
constexpr int kBlockBytes = 272;

bool HasFF(uint64_t word) {
  const uint64_t inverted = ~word;
  constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  return ((inverted - kLow) & ~inverted & kHigh) != 0;
}

}  // namespace

// Eight bytes at a time while none of them is FF; byte by byte through the
// stuffing and marker rules otherwise.
void JpegDecoder::FillClean() {
  const int32_t keep = cleanEnd_ - cleanPos_;
  std::memmove(clean_, clean_ + cleanPos_, static_cast<size_t>(keep));
  cleanData_ = std::max(0, cleanData_ - cleanPos_);
  cleanPos_ = 0;
  uint8_t* out = clean_ + keep;
  uint8_t* const limit = clean_ + kCleanSize;
  while (!cleanFiller_ && out < limit) {
    while (left_ >= 8 && limit - out >= 8) {
      uint64_t word;
      std::memcpy(&word, pos_, 8);
      if (HasFF(word)) break;
      std::memcpy(out, &word, 8);
      out += 8;
      pos_ += 8;
      left_ -= 8;
    }
    if (out == limit) break;
    if (!markerReached_ && (left_ > 0 || Refill())) {
      const uint8_t byte = EntropyByte();
      if (!markerReached_) {
        *out++ = byte;
        continue;
      }
    }
    cleanFiller_ = true;
    cleanData_ = static_cast<int32_t>(out - clean_);
  }
  // Filler enough for two blocks at a time: with a restart every MCU it
  // follows each one.
  uint8_t* const end = cleanFiller_ ? std::min(limit, out + 2 * kBlockBytes) : limit;
  std::memset(out, 0xFF, static_cast<size_t>(end - out));
  cleanEnd_ = static_cast<int32_t>(end - clean_);
  if (!cleanFiller_) cleanData_ = cleanEnd_;
}

void JpegDecoder::ResetBits() {
  bits_ = 0;
  nbits_ = 0;
  markerReached_ = false;
  cleanPos_ = cleanEnd_ = cleanData_ = 0;
  cleanFiller_ = false;
}

// ---------------------------------------------------------------- headers

int JpegDecoder::Begin(GInputStream* stream) {
  FreePool();
  Reset(stream);
  if (!FindStart()) return Stop();
  int code = NextMarker();
  if (code == 0xC0 || code == 0xC1 || code == 0xC2) {
    ReadFrameHeader(code == 0xC2);
  } else if (code == 0xC9) {
    Fail(kJpegArithmetic);
  } else if (code >= 0) {
    Fail(kJpegBadFrameType);
  }
  if (progressive_ || error_) return Stop();
  SetUpFrame();
  if (!error_) SetUpScan();
  if (error_) return Stop();
  ready_ = true;
  return 0;
}

void JpegDecoder::Reset(GInputStream* stream) {
  stream_ = stream;
  width_ = height_ = 0;
  error_ = 0;
  ready_ = false;
  progressive_ = false;
  sawJfif_ = sawAdobe_ = rgb_ = false;
  adobeTransform_ = 0;
  componentCount_ = 0;
  restartInterval_ = restartsLeft_ = nextRestart_ = 0;
  pos_ = input_ + kPushBackRoom;
  left_ = 0;
  streamEnded_ = false;
  fillerToggle_ = false;
  ResetBits();
  Refill();
}

// The start marker may follow up to 511 bytes of other data, and must itself
// be followed by a marker.
bool JpegDecoder::FindStart() {
  uint8_t previous = PlainByte();
  uint8_t current = PlainByte();
  for (int offset = 0; !(previous == 0xFF && current == 0xD8);) {
    if (++offset >= 512 || error_) {
      Fail(kJpegNoStart);
      return false;
    }
    previous = current;
    current = PlainByte();
  }
  uint8_t next = PlainByte();
  PushBack(next);
  if (next != 0xFF) Fail(kJpegNoStart);
  return !error_;
}

// Reads table segments and skips the others until a frame, scan, start or end
// marker, whose code it returns; -1 after an error.
int JpegDecoder::NextMarker() {
  while (!error_) {
    uint8_t code;
    do {
      while (PlainByte() != 0xFF) {
      }
      do code = PlainByte();
      while (code == 0xFF);
    } while (code == 0);
    if (IsFrameOrScanMarker(code)) return code;
    if (code == 0xC4) {
      ReadHuffmanSegment();
    } else if (code == 0xDB) {
      ReadQuantSegment();
    } else if (code == 0xDD) {
      ReadRestartSegment();
    } else if (code == 0xE0 || code == 0xEE) {
      ReadAppSegment(code);
    } else if (code == 0xCC) {
      Fail(kJpegArithmetic);
    } else if (code == 0x01 || code == 0xC8 || (code >= 0xD0 && code <= 0xD7)) {
      Fail(kJpegUnexpectedMarker);
    } else {
      int32_t length = Plain16();
      if (length < 2)
        Fail(kJpegBadSegmentLength);
      else
        SkipBytes(length - 2);
    }
  }
  return -1;
}

void JpegDecoder::ReadAppSegment(int code) {
  const int32_t length = Plain16();
  if (length < 2) return Fail(kJpegBadSegmentLength);
  // The identifier and the fields read lie in the first 14 bytes.
  uint8_t head[14] = {};
  const int32_t read = std::min<int32_t>(length - 2, sizeof head);
  for (int32_t i = 0; i < read; ++i) head[i] = PlainByte();
  SkipBytes(length - 2 - read);
  if (code == 0xE0 && read >= 14 && std::memcmp(head, "JFIF", 5) == 0) sawJfif_ = true;
  if (code == 0xEE && read >= 12 && std::memcmp(head, "Adobe", 5) == 0) {
    sawAdobe_ = true;
    adobeTransform_ = head[11];
  }
}

// A JFIF marker means YCbCr; else an Adobe marker's transform decides (0 is
// RGB, anything else YCbCr); else the component ids do.
bool JpegDecoder::CodedAsRgb() const {
  if (componentCount_ != 3 || sawJfif_) return false;
  if (sawAdobe_) return adobeTransform_ == 0;
  return components_[0].id == 'R' && components_[1].id == 'G' && components_[2].id == 'B';
}

void JpegDecoder::ReadHuffmanSegment() {
  int32_t remaining = Plain16() - 2;
  if (remaining < 0) return Fail(kJpegBadHuffmanSegment);
  while (remaining > 0 && !error_) {
    uint8_t selector = PlainByte();
    uint8_t counts[17] = {};
    int32_t total = 0;
    for (int length = 1; length <= 16; ++length) total += counts[length] = PlainByte();
    if (total > 255) return Fail(kJpegTooManyCodes);
    if (remaining < 17 + total) return Fail(kJpegBadHuffmanSegment);
    int slot = (selector & 0x10) ? (selector & 15) + 4 : (selector & 15);
    if (slot >= 8) return Fail(kJpegBadHuffmanSlot);
    HuffmanSpec*& spec = huffmanSpecs_[slot];
    if (!spec && !(spec = static_cast<HuffmanSpec*>(Allocate(sizeof(HuffmanSpec))))) return;
    std::memcpy(spec->counts, counts, sizeof counts);
    std::memset(spec->symbols, 0, sizeof spec->symbols);
    for (int i = 0; i < total; ++i) spec->symbols[i] = PlainByte();
    remaining -= 17 + total;
  }
}

void JpegDecoder::ReadQuantSegment() {
  int32_t remaining = Plain16() - 2;
  if (remaining < 0) return Fail(kJpegBadQuantSegment);
  while (remaining > 0 && !error_) {
    uint8_t selector = PlainByte();
    int number = selector & 15;
    if (number > 3) return Fail(kJpegBadQuantNumber);
    bool wide = selector >= 16;
    int32_t size = wide ? 129 : 65;
    if (remaining < size) return Fail(kJpegBadQuantTable);
    int16_t*& table = quantTables_[number];
    // Zero steps past the 64, where an end of block leads.
    if (!table && !(table = static_cast<int16_t*>(Allocate(kPaddedPositions * sizeof(int16_t))))) return;
    for (int i = 0; i < 64; ++i) table[i] = static_cast<int16_t>(wide ? Plain16() : PlainByte());
    remaining -= size;
  }
}

void JpegDecoder::ReadRestartSegment() {
  if (Plain16() != 4) return Fail(kJpegBadRestartSegment);
  restartInterval_ = Plain16();
}

void JpegDecoder::ReadFrameHeader(bool progressive) {
  progressive_ = progressive;
  int32_t length = Plain16();
  if (PlainByte() != 8) return Fail(kJpegBadPrecision);
  height_ = Plain16();
  if (height_ == 0 || height_ > kMaxDimension) return Fail(kJpegBadHeight);
  width_ = Plain16();
  if (width_ == 0 || width_ > kMaxDimension) return Fail(kJpegBadWidth);
  componentCount_ = PlainByte();
  if (componentCount_ > 4) return Fail(kJpegTooManyComponents);
  if (length != 8 + 3 * componentCount_) return Fail(kJpegBadFrameLength);
  for (int i = 0; i < componentCount_; ++i) {
    Component& c = components_[i];
    c.id = PlainByte();
    uint8_t sampling = PlainByte();
    c.h = sampling >> 4;
    c.v = sampling & 15;
    c.quant = PlainByte();
    // Factors of 0 would divide by zero and larger ones cannot be laid out.
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant > 3) return Fail(kJpegBadComponent);
  }
}

// Tables may come before the scan header; the scan must name every frame
// component once, in frame order, so that its blocks match the layout that
// the scan type fixes.
void JpegDecoder::SetUpScan() {
  int code = NextMarker();
  if (code < 0) return;
  if (code != 0xDA) return Fail(kJpegUnexpectedMarker);
  ReadScanHeader();
  for (int i = 0; i < componentCount_ && !error_; ++i) {
    const Component& c = components_[i];
    if (!quantTables_[c.quant])
      Fail(kJpegMissingQuantTable);
    else if (!huffmanSpecs_[c.dcSlot] || !huffmanSpecs_[c.acSlot])
      Fail(kJpegMissingHuffmanTable);
  }
  if (error_ || !BuildHuffmanTables()) return;
  rgb_ = CodedAsRgb();
  std::fill(std::begin(predictors_), std::end(predictors_), 0);
  restartsLeft_ = restartInterval_;
  nextRestart_ = 0;
  ResetBits();
}

void JpegDecoder::ReadScanHeader() {
  int32_t length = Plain16();
  int32_t count = PlainByte();
  if (count < 1 || count > 4 || length != 6 + 2 * count) return Fail(kJpegBadScanHeader);
  if (count != componentCount_) Fail(kJpegBadScan);
  for (int i = 0; i < count && !error_; ++i) {
    uint8_t id = PlainByte();
    uint8_t tables = PlainByte();
    int index = 0;
    while (index < componentCount_ && components_[index].id != id) ++index;
    if (index == componentCount_) return Fail(kJpegUnknownComponent);
    if (index != i || (tables >> 4) > 3 || (tables & 15) > 3) return Fail(kJpegBadScan);
    components_[i].dcSlot = tables >> 4;
    components_[i].acSlot = (tables & 15) + 4;
  }
  // Spectral selection and successive approximation mean nothing to a
  // sequential picture.
  SkipBytes(3);
}

// ---------------------------------------------------------------- Huffman tables

namespace {

// How far an AC symbol moves the coding position. A size of 0 is the end of
// the block, except with a run of 15: sixteen zeros.
constexpr int AcStep(int symbol) {
  const int run = symbol >> 4, size = symbol & 15;
  return size == 0 && run != 15 ? kEndStep : run + 1;
}

// Builds the decoding tables of canonical codes (codes of one length are
// consecutive; the code doubles at each new length). Refuses code sets whose
// codes outgrow their length and those whose long codes need more tree nodes
// than the tree holds. A DC table's symbol is the bit count of its value; an
// AC table's low four bits are.
bool BuildTable(const uint8_t counts[17], const uint8_t symbols[256], bool dc, uint32_t look[1 << kLookBits],
                int32_t fast[256], int32_t tree[kTreeSize]) {
  int32_t nextNode = -1;
  auto newNode = [&nextNode](int32_t* slot) {
    if (-nextNode >= kTreeSize) return false;
    *slot = nextNode;
    nextNode -= 2;
    return true;
  };
  uint32_t code = 0;
  int k = 0;
  for (int length = 1; length <= 16; code <<= 1, ++length) {
    for (int i = 0; i < counts[length]; ++i, ++code) {
      if (code >= (1u << length)) return false;
      int32_t symbol = symbols[k++];
      if (length <= kLookBits && !(dc && symbol > kMaxDcCategory)) {
        const uint32_t entry =
            dc ? LookEntry(length, symbol, 0) : LookEntry(length, symbol & 15, AcStep(symbol));
        const uint32_t first = code << (kLookBits - length);
        std::fill(look + first, look + first + (1u << (kLookBits - length)), entry);
      }
      if (length <= 8) {
        uint32_t first = code << (8 - length);
        for (uint32_t j = 0; j < (1u << (8 - length)); ++j) fast[first + j] = length << 8 | symbol;
        continue;
      }
      int32_t* slot = &fast[code >> (length - 8)];
      for (int bit = length - 9; bit >= 0; --bit) {
        if (*slot == 0 && !newNode(slot)) return false;
        slot = &tree[-*slot - static_cast<int32_t>((code >> bit) & 1)];
      }
      *slot = 0x100 | symbol;
    }
  }
  return true;
}

}  // namespace

bool JpegDecoder::BuildHuffmanTables() {
  for (int slot = 0; slot < 8; ++slot) {
    const HuffmanSpec* spec = huffmanSpecs_[slot];
    if (!spec) continue;
    HuffmanTable*& table = huffmanTables_[slot];
    if (!table && !(table = static_cast<HuffmanTable*>(Allocate(sizeof(HuffmanTable))))) return false;
    std::memset(table, 0, sizeof *table);  // a table built before leaves nothing behind
    if (!BuildTable(spec->counts, spec->symbols, slot < 4, table->look, table->fast, table->tree)) {
      Fail(kJpegBadHuffmanTable);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------- entropy-coded data

namespace {

// Tops the bits up to at least 56 from the stuffing-free copy. The bytes
// past the count go in as well: they are the data's next bits, which later
// refills put in again at the same places.
inline __attribute__((always_inline)) void TopUp(uint64_t& bits, int32_t& nbits, const uint8_t*& pos) {
  uint64_t word;
  std::memcpy(&word, pos, 8);
  bits |= __builtin_bswap64(word) >> nbits;  // the data is big-endian
  pos += (63 - nbits) >> 3;
  nbits |= 56;
}

// The value of the bits that follow the code of a look-ahead entry: the
// lower half of each range is negative (its bits are those of the
// magnitude, inverted); no bits give 0.
inline __attribute__((always_inline)) int32_t CodedValue(uint64_t bits, uint32_t entry) {
  const uint64_t after = bits << (entry >> 8 & 31);
  const uint64_t flip = ~static_cast<uint64_t>(static_cast<int64_t>(after) >> 63);  // all ones when negative
  const uint64_t magnitude = ((after ^ flip) >> 1) >> (entry >> 16 & 63);
  return static_cast<int32_t>((magnitude ^ flip) - flip);
}

// Takes the bits of a look-ahead entry's code and value.
inline __attribute__((always_inline)) void Consume(uint64_t& bits, int32_t& nbits, uint32_t entry) {
  const int used = entry & 63;
  bits <<= used;
  nbits -= used;
}

}  // namespace

// A code longer than the look-ahead, or a DC value too long: walk the tree
// one bit at a time from the first 8, take the code's bits and give the
// entry of its symbol with no code bits left. Damaged data that matches no
// code decodes as symbol 0 without using bits. The caller has just refilled;
// this refills again after the code, so the value's bits are there.
uint32_t JpegDecoder::LongCode(const HuffmanTable& table, bool dc, BitReader& reader) {
  uint64_t& bits = reader.bits;
  int32_t& nbits = reader.nbits;
  int32_t entry = table.fast[bits >> 56];
  if (entry > 0) {  // not reached while the look-ahead covers every 8-bit code
    const int length = entry >> 8;
    bits <<= length;
    nbits -= length;
  } else if (entry < 0) {
    bits <<= 8;
    nbits -= 8;
    while (entry < 0) {
      const int32_t bit = static_cast<int32_t>(bits >> 63);
      bits <<= 1;
      --nbits;
      entry = table.tree[-entry - bit];
    }
  }
  const int symbol = entry & 0xFF;
  TopUp(bits, nbits, reader.pos);
  if (!dc) return LookEntry(0, symbol & 15, AcStep(symbol));
  if (symbol <= kMaxDcCategory) return LookEntry(0, symbol, 0);
  Fail(kJpegBadDcCategory);
  return 0;
}

// LongCode on a copy of the bit reader, so that the caller's stays in
// registers.
inline __attribute__((always_inline)) uint32_t JpegDecoder::SlowCode(const HuffmanTable& table, bool dc,
                                                                     uint64_t& bits, int32_t& nbits,
                                                                     const uint8_t*& pos) {
  BitReader reader{bits, nbits, pos};
  const uint32_t entry = LongCode(table, dc, reader);
  bits = reader.bits, nbits = reader.nbits, pos = reader.pos;
  return entry;
}

// The marker is looked for from the first byte that the bit reader has not
// taken in, as the input stood before the copy. The bytes of the copy from
// there on stand for the input up to where the copy stopped, in which an FF
// was FF 00: the search below would stop at it, and fail.
bool JpegDecoder::ProcessRestart(const uint8_t* pos) {
  int count = 0;
  const uint8_t* dataEnd = clean_ + cleanData_;
  if (pos < dataEnd) {
    const size_t unread = static_cast<size_t>(dataEnd - pos);
    if (std::memchr(pos, 0xFF, unread)) {
      Fail(kJpegBadRestart);
      return false;
    }
    count = static_cast<int>(std::min<size_t>(unread, kRestartSearchLimit + 1));
  }
  uint8_t byte = 0;
  do byte = count++ < kRestartSearchLimit ? PlainByte() : 0;
  while (byte != 0xFF && count <= kRestartSearchLimit);
  do byte = count++ < kRestartSearchLimit ? PlainByte() : 0;
  while (byte == 0xFF);
  if (count > kRestartSearchLimit || byte != 0xD0 + nextRestart_) {
    Fail(kJpegBadRestart);
    return false;
  }
  std::fill(std::begin(predictors_), std::end(predictors_), 0);
  restartsLeft_ = restartInterval_;
  nextRestart_ = (nextRestart_ + 1) & 7;
  ResetBits();
  return true;
}

// Decodes one block into `block` (natural order, dequantised), which holds
// zeros on entry; *end becomes the coding position just past the last
// coefficient written, so that the row transform knows a flat block. Every
// code of the look-ahead takes the same steps, with no branch on its kind.
inline __attribute__((always_inline)) bool JpegDecoder::DecodeBlock(const BlockCoding& coding, int16_t* block,
                                                                    uint8_t* end, uint64_t& bits,
                                                                    int32_t& nbits, const uint8_t*& pos) {
  TopUp(bits, nbits, pos);
  uint32_t entry = coding.dc->look[bits >> (64 - kLookBits)];
  if (__builtin_expect(entry == 0, 0)) {
    entry = SlowCode(*coding.dc, true, bits, nbits, pos);
    if (error_) return false;
  }
  const int32_t difference = CodedValue(bits, entry);
  Consume(bits, nbits, entry);
  // The predictor and its product wrap rather than overflow on damaged data;
  // coefficients keep the low 16 bits.
  const uint32_t predictor = static_cast<uint32_t>(*coding.predictor) + static_cast<uint32_t>(difference);
  *coding.predictor = static_cast<int32_t>(predictor);
  const int16_t* q = coding.quant;
  block[0] = static_cast<int16_t>(predictor * static_cast<uint32_t>(q[0]));

  // A code of the look-ahead takes at most 26 bits, so two of them follow
  // each top-up; LongCode tops up itself.
  const uint32_t* look = coding.ac->look;
  uint32_t at = 0;  // the coding position of the last coefficient
  auto next = [&]() __attribute__((always_inline)) {
    uint32_t e = look[bits >> (64 - kLookBits)];
    if (__builtin_expect(e == 0, 0)) e = SlowCode(*coding.ac, false, bits, nbits, pos);
    const int32_t value = CodedValue(bits, e);
    Consume(bits, nbits, e);
    at += e >> 24;
    block[kNatural.at[at]] = static_cast<int16_t>(value * q[at]);
  };
  next();  // the DC code took at most 22 bits
  while (at < 63) {
    TopUp(bits, nbits, pos);
    next();
    if (at >= 63) break;
    next();
  }
  if (at >= kEndStep) {
    *end = static_cast<uint8_t>(at - kEndStep + 1);
  } else if (at > 63) {  // a run passed position 63
    Fail(kJpegBadRun);
    return false;
  } else {
    *end = 64;
  }
  return true;
}

// The entropy bits stay in registers while a row is decoded: bits_, nbits_
// and cleanPos_ hold them only between rows and around the slow paths.
void JpegDecoder::DecodeMcuRow() {
  int16_t* block = coefficients_;
  uint8_t* end = blockEnds_;
  BlockCoding coding[6];
  for (int b = 0; b < blocksPerMcu_; ++b) {
    const int component = blockComponent_[b];
    const Component& c = components_[component];
    coding[b] = {quantTables_[c.quant], huffmanTables_[c.dcSlot], huffmanTables_[c.acSlot],
                 &predictors_[component]};
  }
  uint64_t bits = bits_;
  int32_t nbits = nbits_;
  const uint8_t* pos = clean_ + cleanPos_;
  bool ok = true;
  for (int mcu = 0; mcu < mcusPerRow_ && ok; ++mcu) {
    if (restartInterval_ && restartsLeft_ == 0) {
      ok = ProcessRestart(pos);
      bits = bits_;
      nbits = nbits_;
      pos = clean_ + cleanPos_;
    }
    for (int b = 0; b < blocksPerMcu_ && ok; ++b, block += 64, ++end) {
      if (clean_ + cleanEnd_ - pos < kBlockBytes) {
        cleanPos_ = static_cast<int32_t>(pos - clean_);
        FillClean();
        pos = clean_ + cleanPos_;
      }
      ok = DecodeBlock(coding[b], block, end, bits, nbits, pos);
    }
    if (restartInterval_) --restartsLeft_;
  }
  bits_ = bits;
  nbits_ = nbits;
  cleanPos_ = static_cast<int32_t>(pos - clean_);
}

// After the last MCU row: skip to the marker that follows the scan, reading
// any tables on the way, so the stream is left past this picture's data.
void JpegDecoder::ReadToEndOfImage() {
  ResetBits();
  NextMarker();
}

int JpegDecoder::NextScanline(const uint8_t** line, uint32_t* size) {
  if (error_ || !ready_) return Stop();
  if (linesLeft_ == 0) {
    stream_ = nullptr;
    return 1;
  }
  if (rowLinesLeft_ == 0) {
    DecodeMcuRow();
    if (!error_ && linesLeft_ <= mcuHeight_) ReadToEndOfImage();
    if (error_) return Stop();
    TransformRow();
    rowLinesLeft_ = mcuHeight_;
  }
  *line = ProduceLine();
  *size = static_cast<uint32_t>(width_ * bytesPerPixel_);
  --linesLeft_;
  --rowLinesLeft_;
  return 0;
}
