// The file form of an animation: the two tables field by field, little-endian.
#include <cstring>
#include <memory>
#include <new>

#include "graphics/anim/GKeyFrameAnimator.h"
#include "graphics/store/LittleEndian.h"
#include "host/core/Closers.h"
#include "host/files/w32file.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr uint32_t kHeaderSize = 3;
// Label 20, action 1, filler 1, two parameters 4, mask 1, filler 1, then frame, rotate and scale
// 6.
constexpr uint32_t kKeyFrameRecordSize = 34;
// Alpha 1, bitmap 2, x and y 4 each.
constexpr uint32_t kFrameRecordSize = 11;
// The largest values the one-byte and two-byte counts in the header can hold.
constexpr int kMaxFileKeyFrames = 255;
constexpr int kMaxFileFrames = 65535;

// At the largest counts this is 3 + 8670 + 720885 = 729558, far from overflowing 32 bits.
uint32_t FormSize(uint32_t keyFrameCount, uint32_t frameCount) {
  return kHeaderSize + kKeyFrameRecordSize * keyFrameCount + kFrameRecordSize * frameCount;
}

// Walks the block without checking its end; the caller must first compare the length with
// FormSize.
class Reader {
 public:
  explicit Reader(const uint8_t* data) : at_(data) {}
  uint8_t U8() { return *at_++; }
  uint16_t U16() {
    const uint16_t value = ReadLe16(at_);
    at_ += 2;
    return value;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() {
    // Read in its own statement because the operands of | have no fixed order of evaluation. Bytes
    // 00 80 01 00 give low 0x8000 and the result 0x00018000.
    const uint32_t low = U16();
    return static_cast<int32_t>(low | uint32_t{U16()} << 16);
  }
  void Bytes(void* out, size_t n) {
    std::memcpy(out, at_, n);
    at_ += n;
  }

 private:
  const uint8_t* at_;
};

// Does not check for room either: the buffer must hold FormSize bytes for the counts written.
class Writer {
 public:
  explicit Writer(uint8_t* data) : at_(data) {}
  void U8(uint8_t value) { *at_++ = value; }
  void U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
  }
  void I32(int32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16));
  }
  void Bytes(const void* in, size_t n) {
    std::memcpy(at_, in, n);
    at_ += n;
  }

 private:
  uint8_t* at_;
};

GKeyFrame ReadKeyFrameRecord(Reader& in) {
  GKeyFrame keyFrame;
  in.Bytes(keyFrame.label, kKeyFrameLabelSize);
  // A block may fill all 20 bytes, and the label comparisons need a terminator.
  keyFrame.label[kKeyFrameLabelSize - 1] = '\0';
  keyFrame.action = in.U8();
  // Skips the filler byte that the writer sets to 0; without this the fields after it would shift.
  in.U8();
  keyFrame.param1 = in.I16();
  keyFrame.param2 = in.I16();
  keyFrame.channelMask = in.U8();
  in.U8();
  keyFrame.frame = in.I16();
  keyFrame.rotate = in.I16();
  keyFrame.scale = in.I16();
  return keyFrame;
}

void WriteKeyFrameRecord(Writer& out, const GKeyFrame& keyFrame) {
  out.Bytes(keyFrame.label, kKeyFrameLabelSize);
  out.U8(keyFrame.action);
  out.U8(0);
  out.U16(static_cast<uint16_t>(keyFrame.param1));
  out.U16(static_cast<uint16_t>(keyFrame.param2));
  out.U8(keyFrame.channelMask);
  out.U8(0);
  out.U16(static_cast<uint16_t>(keyFrame.frame));
  out.U16(static_cast<uint16_t>(keyFrame.rotate));
  out.U16(static_cast<uint16_t>(keyFrame.scale));
}

// The record holds no key-frame index, so key stays -1 until LoadFromMemory links the tables.
GAnimFrame ReadFrameRecord(Reader& in) {
  GAnimFrame frame;
  frame.alpha = in.U8();
  frame.bitmap = in.I16();
  frame.x = GFixed::FromRaw(in.I32());
  frame.y = GFixed::FromRaw(in.I32());
  return frame;
}

// The key is left out because loading rebuilds it from each key frame's own frame field; that
// field must therefore be set before saving, or the link moves to frame 0.
void WriteFrameRecord(Writer& out, const GAnimFrame& frame) {
  out.U8(frame.alpha);
  out.U16(static_cast<uint16_t>(frame.bitmap));
  out.I32(frame.x.raw);
  out.I32(frame.y.raw);
}

}  // namespace

int GKeyFrameAnimator::LoadFromMemory(const uint8_t* data, uint32_t length) {
  if (data == nullptr || length < kHeaderSize) return 0;
  Reader in(data);
  const uint32_t keyFrameCount = in.U8();
  const uint32_t frameCount = in.U16();
  // The last check before anything changes, so a failed load keeps the old animation. Two key
  // frames and ten frames need 3 + 68 + 110 = 181 bytes; extra bytes are ignored.
  if (length < FormSize(keyFrameCount, frameCount)) return 0;

  // Stopping comes before the tables are emptied, so OnStop is called while the old animation is
  // still in place.
  SetPlayState(kfsStopped);
  ResetTables();
  for (uint32_t i = 0; i < keyFrameCount; ++i) keyFrames.Append(ReadKeyFrameRecord(in));
  for (uint32_t i = 0; i < frameCount; ++i) frames.Append(ReadFrameRecord(in));
  // A frame carries the last key frame that sits on it.
  for (int k = 0; k < keyFrames.Count(); ++k) {
    const int onFrame = keyFrames.At(k)->frame;
    // A key frame placed outside the frame table stays in its own table, but no frame leads to it.
    if (onFrame >= 0 && onFrame < frames.Count()) frames.At(onFrame)->key = static_cast<int16_t>(k);
  }
  return 1;
}

int GKeyFrameAnimator::SaveToMemory(uint8_t** buffer, uint32_t* length) {
  *buffer = nullptr;
  *length = 0;
  const int keyFrameCount = keyFrames.Count();
  const int frameCount = frames.Count();
  // Larger counts would be cut by the casts below and no longer agree with the records that
  // follow.
  if (frameCount == 0 || frameCount > kMaxFileFrames || keyFrameCount > kMaxFileKeyFrames) return 0;
  const uint32_t size = FormSize(keyFrameCount, frameCount);
  uint8_t* data = new (std::nothrow) uint8_t[size];
  if (data == nullptr) return 0;

  Writer out(data);
  out.U8(static_cast<uint8_t>(keyFrameCount));
  out.U16(static_cast<uint16_t>(frameCount));
  for (int k = 0; k < keyFrameCount; ++k) WriteKeyFrameRecord(out, *keyFrames.At(k));
  for (int f = 0; f < frameCount; ++f) WriteFrameRecord(out, *frames.At(f));
  *buffer = data;
  *length = size;
  return 1;
}

int GKeyFrameAnimator::LoadFile(const char* path) {
  int32_t length = 0;
  const std::unique_ptr<char[]> data(ReadWholeFile(path, &length));
  if (data == nullptr) return 0;
  return LoadFromMemory(reinterpret_cast<const uint8_t*>(data.get()), static_cast<uint32_t>(length));
}

int GKeyFrameAnimator::SaveFile(const char* path) {
  char fullPath[kBaseFolderSize];
  if (!JoinBaseFolder(path, fullPath)) return 0;
  host::UniqueFile file(host::FOpen(fullPath, "wb"));
  if (file == nullptr) return 0;
  uint8_t* data = nullptr;
  uint32_t length = 0;
  int result = SaveToMemory(&data, &length);
  // Takes over the buffer, so it is freed on return; after a failed save it holds null.
  const std::unique_ptr<uint8_t[]> saved(data);
  if (result == 1) result = std::fwrite(saved.get(), 1, length, file.get()) == length ? 1 : 0;
  // Buffered bytes may be written out only on closing, so a complete fwrite alone does not prove
  // that the save succeeded.
  if (!host::CloseFile(file)) result = 0;
  return result;
}
