#pragma once
#include <cstddef>
#include <cstdint>

#include "graphics/store/GInputStream.h"

struct JpegKernels;

// Why a decoding failed; GetError returns one of these after Begin or
// NextScanline returned -1 (0 when the picture was only progressive).
enum JpegError : int32_t {
  kJpegTooManyCodes = -200,         // a Huffman table declares more than 255 codes
  kJpegBadHuffmanSlot = -201,       // a Huffman table names a slot of 8 or more
  kJpegBadHuffmanSegment = -202,    // a Huffman segment is too short or a table runs past it
  kJpegBadQuantSegment = -203,      // a quantisation segment is shorter than its length field
  kJpegBadQuantNumber = -204,       // a quantisation table number above 3
  kJpegBadPrecision = -205,         // samples are not 8-bit
  kJpegBadHeight = -206,            // frame height 0 or above 8192
  kJpegBadWidth = -207,             // frame width 0 or above 8192
  kJpegTooManyComponents = -208,    // more than 4 frame components
  kJpegBadFrameLength = -209,       // frame header length does not match its components
  kJpegBadSegmentLength = -210,     // a skipped segment is shorter than its length field
  kJpegBadRestartSegment = -211,    // a restart-interval segment whose length is not 4
  kJpegBadScanHeader = -212,        // scan header length or component count is wrong
  kJpegUnknownComponent = -213,     // a scan names a component the frame lacks
  kJpegBadHuffmanTable = -214,      // Huffman codes that do not fit their lengths or the table
  kJpegArithmetic = -215,           // arithmetic coding
  kJpegUnexpectedMarker = -216,     // a marker out of place, or no scan before the end
  kJpegNoStart = -217,              // no start marker within the first 512 bytes
  kJpegBadFrameType = -218,         // the first frame is not a supported kind
  kJpegBadQuantTable = -219,        // a quantisation table runs past its segment
  kJpegBadDcCategory = -220,        // a DC difference longer than 11 bits
  kJpegTooManyAllocations = -221,   // the block pool is full
  kJpegMissingQuantTable = -222,    // a scan component's quantisation table is undefined
  kJpegMissingHuffmanTable = -223,  // a scan component's Huffman table is undefined
  kJpegBadComponent = -224,         // a sampling factor outside 1..4 or a table number above 3
  kJpegBadComponentCount = -225,    // neither one nor three components
  kJpegBadSampling = -226,          // a colour layout other than the four supported ones
  kJpegBadRun = -227,               // a run of zeros passes the last coefficient
  kJpegBadRestart = -228,           // the expected restart marker is missing
  kJpegRowTooLarge = -229,          // an MCU row of more than 6144 blocks
  kJpegBadScan = -230,              // a scan that is not every frame component once, in order
  kJpegReadFailed = -232,           // the stream failed
  kJpegOutOfMemory = -233,          // the heap is exhausted
};

// Decodes baseline (sequential, Huffman-coded, 8-bit) JPEG pictures, grey or
// YCbCr with luma sampled 1x1, 2x1, 1x2 or 2x2 and chroma 1x1, one line per
// call. Lines are 1 byte per pixel for grey pictures, else 4: red, green,
// blue and a zero byte. Three components coded as red, green and blue (an
// Adobe marker with transform 0, or without it the component ids 'R', 'G',
// 'B', and no JFIF marker) are taken as they are, with no colour conversion,
// laid out like Y, Cb and Cr. Any malformed input ends the decoding with an error
// code; nothing outside the decoder's own memory is read or written.
class JpegDecoder {
 public:
  // A new decoder, or null when memory is exhausted.
  static JpegDecoder* Create();

  JpegDecoder();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // Reads the headers of one picture from the stream's current position.
  // 0: lines can be read; -1: failure, including progressive pictures. The
  // stream must outlive the decoding; it is never seeked or closed.
  int Begin(GInputStream* stream);

  // 0: *line points at the next line (valid until the next call) and *size
  // holds its length in bytes; 1: all lines were delivered; -1: the decoder
  // failed or was not begun. The stream is let go on 1 and -1.
  int NextScanline(const uint8_t** line, uint32_t* size);

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  // The code that ended the current picture, or 0.
  int GetError() const { return error_; }

  // Does the pixel work with the given build (JpegKernels.h) instead of the
  // one chosen for the processor; for tests that compare the builds.
  void UseKernels(const JpegKernels& kernels) { kernels_ = &kernels; }

 private:
  struct HuffmanSpec;
  struct HuffmanTable;
  struct Component {
    int32_t id, h, v, quant;
    int32_t dcSlot, acSlot;
  };

  static constexpr int kInputSize = 4096;
  static constexpr int kPushBackRoom = 128;
  static constexpr int kPoolSize = 100;
  static constexpr int kCleanSize = 8192;

  // Memory: every buffer of one picture comes zero-filled from the pool and
  // is freed with it.
  void* Allocate(size_t bytes);
  void FreePool();
  void Fail(int32_t code);
  int Stop();
  void Reset(GInputStream* stream);

  // Input.
  bool Refill();
  uint8_t FillerByte();
  uint8_t PlainByte() {
    if (left_ > 0 || Refill()) {
      --left_;
      return *pos_++;
    }
    return FillerByte();
  }
  uint16_t Plain16();
  void PushBack(uint8_t byte);
  void SkipBytes(int32_t count);
  uint8_t EntropyByte();
  // Refills the stuffing-free copy of the entropy data (below), keeping its
  // unread bytes.
  void FillClean();
  void ResetBits();

  // Headers.
  bool FindStart();
  int NextMarker();
  void ReadHuffmanSegment();
  void ReadQuantSegment();
  void ReadRestartSegment();
  // Notes the JFIF (APP0) and Adobe (APP14) markers, which say how three
  // components are coded, and skips the rest of the segment.
  void ReadAppSegment(int code);
  bool CodedAsRgb() const;
  void ReadFrameHeader(bool progressive);
  void ReadScanHeader();
  void SetUpScan();
  bool BuildHuffmanTables();

  // Entropy-coded data.
  // What decodes the blocks of one position in the MCU.
  struct BlockCoding {
    const int16_t* quant;
    const HuffmanTable* dc;
    const HuffmanTable* ac;
    int32_t* predictor;
  };
  struct BitReader {
    uint64_t bits;
    int32_t nbits;
    const uint8_t* pos;
  };
  __attribute__((noinline)) uint32_t LongCode(const HuffmanTable& table, bool dc, BitReader& reader);
  uint32_t SlowCode(const HuffmanTable& table, bool dc, uint64_t& bits, int32_t& nbits, const uint8_t*& pos);
  bool ProcessRestart(const uint8_t* pos);
  void DecodeMcuRow();
  bool DecodeBlock(const BlockCoding& coding, int16_t* block, uint8_t* end, uint64_t& bits, int32_t& nbits,
                   const uint8_t*& pos);
  void ReadToEndOfImage();

  // Pixels (JpegIdct.cpp).
  void SetUpFrame();
  void TransformRow();
  const uint8_t* ProduceLine();

  const JpegKernels* kernels_;
  GInputStream* stream_ = nullptr;
  int32_t width_ = 0, height_ = 0;
  int32_t error_ = 0;
  bool ready_ = false;
  bool progressive_ = false;
  bool sawJfif_ = false;
  bool sawAdobe_ = false;
  uint8_t adobeTransform_ = 0;
  bool rgb_ = false;  // the three components are red, green, blue

  void* pool_[kPoolSize] = {};
  int32_t poolCount_ = 0;

  HuffmanSpec* huffmanSpecs_[8] = {};
  HuffmanTable* huffmanTables_[8] = {};
  int16_t* quantTables_[4] = {};

  Component components_[4] = {};
  int32_t componentCount_ = 0;
  int32_t restartInterval_ = 0, restartsLeft_ = 0, nextRestart_ = 0;
  int32_t predictors_[4] = {};

  // Layout of the picture in MCUs, fixed by the scan type: 0 grey, 1 YCbCr
  // 1x1, 2 luma 2x1, 3 luma 1x2, 4 luma 2x2.
  int32_t scanType_ = 0;
  int32_t mcuWidth_ = 0, mcuHeight_ = 0, blocksPerMcu_ = 0, mcusPerRow_ = 0;
  int32_t blocksPerRow_ = 0;
  int32_t blockComponent_[6] = {};
  int32_t linesLeft_ = 0, rowLinesLeft_ = 0;
  int32_t bytesPerPixel_ = 0;

  int16_t* coefficients_ = nullptr;  // 64 per block of an MCU row, natural order, 0 between rows
  uint8_t* blockEnds_ = nullptr;     // per block: coding position past its last coefficient
  uint8_t* samples_ = nullptr;       // 64 per block of an MCU row
  uint8_t* lines_[2] = {};

  // Input buffer with room in front for pushed-back bytes.
  uint8_t input_[kPushBackRoom + kInputSize] = {};
  uint8_t* pos_ = input_ + kPushBackRoom;
  int32_t left_ = 0;
  bool streamEnded_ = false;
  bool fillerToggle_ = false;
  bool markerReached_ = false;  // the entropy data stopped at a marker

  // The entropy data as the decoder reads it: each FF 00 turned into FF, and
  // past a marker or the end of the input FF for ever. Bytes up to cleanEnd_
  // are valid, those from cleanData_ on are that filler. A block is decoded
  // only where enough bytes follow for any block, so the bit reader takes 8
  // bytes at a time without a check.
  uint8_t clean_[kCleanSize] = {};
  int32_t cleanPos_ = 0, cleanEnd_ = 0, cleanData_ = 0;
  bool cleanFiller_ = false;

  // Entropy bits, the next one in bit 63: nbits_ of them, followed by more
  // of the data's bits up to bit 0.
  uint64_t bits_ = 0;
  int32_t nbits_ = 0;
};
