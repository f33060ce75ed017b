/*
 * Implements the DirectSound device, its buffers and their notification object on top of the
 * shared mixer. The first device opens the output and the last one closes it; a buffer holds a
 * reference to its device and a notification object one to its buffer, so neither outlives what it
 * uses. Calls change a buffer's state under a Moment or the mixer's mutex. The mixer reads that
 * state through MixInto, which leaves it as it is, and moves it on through Advance, which also
 * collects the events to signal. Ahead does the cursor arithmetic for both and for the position
 * and status queries.
 */
#include "host/sound/w32dsound.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "host/sound/Mixer.h"
#include "host/sound/OutputKeeper.h"
#include "host/sound/SoundBuffer.h"
#include "host/test/w32test_audio.h"

// Our own identifier: nothing outside this program asks for the interface.
const GUID IID_IDirectSoundNotify = {
    0x51764e74, 0x7176, 0x4f72, {0x76, 0x65, 0x6c, 0x6e, 0x6f, 0x74, 0x69, 0x66}};

namespace host::sound {
namespace {

// In bytes, whatever the format: 1024 frames of 16-bit stereo, but 4096 frames of 8-bit mono.
constexpr DWORD kWriteCursorLead = 4096;
constexpr DWORD kSecondaryFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                                  DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY |
                                  DSBCAPS_GETCURRENTPOSITION2;

// Switches for tests, set at the end of the file: DirectSoundCreate and Lock fail while theirs is
// on.
std::atomic<bool> g_fail_create{false};
std::atomic<bool> g_fail_lock{false};

// Attenuation in hundredths of a decibel as a linear factor; the minimum is
// silence.
float Gain(LONG hundredths) {
  // A factor of ten in amplitude is 20 dB, or 2000 hundredths: 0 gives 1, -600 about 0.5 and -2000
  // gives 0.1. The minimum is cut to exact silence, where the formula would leave a small
  // remainder.
  return hundredths <= DSBVOLUME_MIN ? 0.0f : static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

bool IsOutputFormat(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels == kOutputChannels &&
         f.nSamplesPerSec == kOutputRate && f.wBitsPerSample == 16 && f.nBlockAlign == 4;
}

// ReadFrame finds its bytes by these fields unchecked, so the block size must agree with the
// channels and bits: 16-bit stereo needs 2 * 16 / 8 = 4. The null test lets a description without
// a format be refused here too.
bool IsMixableFormat(const WAVEFORMATEX* f) {
  return f != nullptr && f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
         (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
         f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8 && f->nSamplesPerSec >= DSBFREQUENCY_MIN &&
         f->nSamplesPerSec <= DSBFREQUENCY_MAX;
}

HRESULT Unsupported(const char* function, const char* what) {
  HostUnsupported(function, what);
  return DSERR_INVALIDCALL;
}

}  // namespace

// Checks the control before the range, so a buffer without the control gives DSERR_CONTROLUNAVAIL
// even for a bad value. Only a playing buffer reports a change, as a stopped one has nothing in
// the queue to mix again; its new value is used when it starts.
template <typename T>
HRESULT SoundBuffer::Store(DWORD control, bool in_range, T SoundBuffer::*member, T value) {
  if (HRESULT hr = NeedsControl(control); FAILED(hr)) return hr;
  if (!in_range) return DSERR_INVALIDPARAM;
  Moment moment;
  this->*member = value;
  if (Playing()) moment.Changed();
  return DS_OK;
}

class DirectSound final : public IDirectSound {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  // Buffers hold references to the device, so the count reaches 0 only when its buffers are gone
  // too, and the output does not close under one of them.
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      CloseOutput(TheMixer());
      delete this;
    }
    return left;
  }

  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, IUnknown* outer) override {
    if (buffer == nullptr || desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC))
      return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer != nullptr) return Unsupported("CreateSoundBuffer", "aggregation");
    // Primary buffers branch off before the flag check below, whose mask does not include
    // DSBCAPS_PRIMARYBUFFER.
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) return CreatePrimary(*desc, buffer);
    if ((desc->dwFlags & ~kSecondaryFlags) != 0) return Unsupported("CreateSoundBuffer", "flags");
    if (!IsMixableFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
    // The minimum also keeps Frames() above 0, which the modulo by the buffer's length in Ahead
    // and MixInto needs.
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    // With nothrow, a failed allocation becomes an error code instead of an exception. The
    // trailing parentheses zero the samples.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[desc->dwBufferBytes]());
    if (!data) return DSERR_OUTOFMEMORY;
    *buffer = new SoundBuffer(this, desc->dwFlags, desc->lpwfxFormat, std::move(data), desc->dwBufferBytes);
    return DS_OK;
  }

  HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override {
    if (original == nullptr || duplicate == nullptr) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    // The cast is unchecked: `original` must be a buffer that this implementation made.
    return static_cast<SoundBuffer*>(original)->Duplicate(duplicate);
  }

  HRESULT SetCooperativeLevel(HWND, DWORD level) override {
    if (level != DSSCL_NORMAL && level != DSSCL_PRIORITY) return Unsupported("SetCooperativeLevel", "level");
    // The level starts at 0, so SetFormat on the primary buffer is refused until the program has
    // asked for DSSCL_PRIORITY.
    level_ = level;
    return DS_OK;
  }

  bool MaySetFormat() const { return level_ == DSSCL_PRIORITY; }

 private:
  ~DirectSound() = default;

  HRESULT CreatePrimary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer) {
    if ((desc.dwFlags & ~(DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME)) != 0)
      return Unsupported("CreateSoundBuffer", "primary buffer flags");
    // A primary buffer has neither samples nor a format at first, so its block size is 0. Methods
    // that divide by it or touch the samples must turn the primary buffer away beforehand, which
    // NeedsControl does.
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat != nullptr) return DSERR_INVALIDPARAM;
    *buffer = new SoundBuffer(this, desc.dwFlags, nullptr, nullptr, 0);
    return DS_OK;
  }

  std::atomic<ULONG> refs_{1};
  std::atomic<DWORD> level_{0};
};

namespace {

// Has a reference count of its own, apart from the buffer's, and keeps the buffer alive until it
// is released itself.
class SoundNotify final : public IDirectSoundNotify {
 public:
  explicit SoundNotify(SoundBuffer* buffer) : buffer_(buffer) { buffer_->AddRef(); }
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) {
      buffer_->Release();
      delete this;
    }
    return left;
  }
  HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override {
    return buffer_->SetNotifications(count, positions);
  }

 private:
  ~SoundNotify() override = default;
  SoundBuffer* buffer_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

SoundBuffer::SoundBuffer(DirectSound* device, DWORD flags, const WAVEFORMATEX* format,
                         std::shared_ptr<uint8_t[]> data, DWORD bytes)
    : device_(device), flags_(flags), data_(std::move(data)), bytes_(bytes) {
  device_->AddRef();
  if (format != nullptr) format_ = *format;
  if (Primary()) return;
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  // The list holds a plain pointer without a reference, and Release takes it out again. This comes
  // last because the mixer may use the buffer as soon as the mutex is free, so its format and
  // samples must be in place.
  mixer.buffers.push_back(this);
}

SoundBuffer::~SoundBuffer() { device_->Release(); }

ULONG SoundBuffer::Release() {
  ULONG left = --refs_;
  if (left != 0) return left;
  if (!Primary()) {
    Moment moment;
    // What the queue still holds of a playing buffer has to be mixed again without it.
    if (Playing()) moment.Changed();
    Mixer& mixer = TheMixer();
    mixer.buffers.erase(std::find(mixer.buffers.begin(), mixer.buffers.end(), this));
  }
  // Not under the locks: the last buffer may release the device, and closing
  // the output waits for a running callback.
  delete this;
  return 0;
}

HRESULT SoundBuffer::QueryInterface(REFIID iid, void** object) {
  *object = nullptr;
  // A buffer created without DSBCAPS_CTRLPOSITIONNOTIFY answers as if it did not know the
  // interface. That also keeps SetNotifications away from the primary buffer, which cannot be
  // created with that flag.
  if (std::memcmp(&iid, &IID_IDirectSoundNotify, sizeof(GUID)) != 0 ||
      (flags_ & DSBCAPS_CTRLPOSITIONNOTIFY) == 0) {
    return E_NOINTERFACE;
  }
  *object = static_cast<IDirectSoundNotify*>(new SoundNotify(this));
  return DS_OK;
}

// The duplicate shares the samples through data_, so what is written through one is heard from
// both. Position, playing state and notifications are not taken over.
HRESULT SoundBuffer::Duplicate(IDirectSoundBuffer** duplicate) {
  if (Primary()) return DSERR_INVALIDCALL;
  Mixer& mixer = TheMixer();
  LONG volume, pan;
  DWORD frequency;
  {
    // The settings are copied out and the mutex let go before the duplicate is made, because its
    // constructor takes the same mutex.
    std::lock_guard<std::mutex> lock(mixer.mutex);
    if (lost_) return DSERR_BUFFERLOST;
    volume = volume_;
    pan = pan_;
    frequency = frequency_;
  }
  // Stopped, so the mixer passes it by until the settings are in.
  auto* made = new SoundBuffer(device_, flags_, &format_, data_, bytes_);
  {
    std::lock_guard<std::mutex> lock(mixer.mutex);
    made->volume_ = volume;
    made->pan_ = pan;
    made->frequency_ = frequency;
  }
  *duplicate = made;
  return DS_OK;
}

// With `control` 0 the flag test always passes, and only the primary buffer is refused; methods
// that need no control call it so.
HRESULT SoundBuffer::NeedsControl(DWORD control) const {
  if (Primary()) return Unsupported("IDirectSoundBuffer", "operation on the primary buffer");
  return (flags_ & control) == control ? DS_OK : DSERR_CONTROLUNAVAIL;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  uint64_t position;
  // Ahead sets the position even when it returns false, so the result can be ignored: a stopped
  // buffer gives its resting place. A held buffer has not begun to move, so its state is taken as
  // it is.
  Ahead(held_ ? 0 : PlayingAhead(mixer, 0), &position);
  DWORD at = static_cast<DWORD>(position >> 32) * format_.nBlockAlign;
  if (play != nullptr) *play = at;
  // Wraps round the buffer: with 8192 bytes and the play cursor at 6000, the write cursor is 10096
  // - 8192 = 1904.
  if (write != nullptr) *write = (at + kWriteCursorLead) % bytes_;
  return DS_OK;
}

// Does not go through Load, because the stored value may be DSBFREQUENCY_ORIGINAL; Rate() turns
// that into the format's own rate.
HRESULT SoundBuffer::GetFrequency(DWORD* frequency) {
  if (HRESULT hr = NeedsControl(DSBCAPS_CTRLFREQUENCY); FAILED(hr)) return hr;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  *frequency = Rate();
  return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* pan) { return Load(DSBCAPS_CTRLPAN, &SoundBuffer::pan_, pan); }

HRESULT SoundBuffer::GetStatus(DWORD* status) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  uint64_t position;
  // Asks about the moment being heard, not playing_ alone: a one-shot buffer whose end has been
  // heard reads as stopped even before Advance clears playing_.
  const bool playing = Ahead(held_ ? 0 : PlayingAhead(mixer, 0), &position);
  *status = (playing ? DSBSTATUS_PLAYING : 0) | (playing && looping_ ? DSBSTATUS_LOOPING : 0) |
            (lost_ ? DSBSTATUS_BUFFERLOST : 0);
  return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* volume) {
  return Load(DSBCAPS_CTRLVOLUME, &SoundBuffer::volume_, volume);
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                          DWORD flags) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  if (flags != 0) return Unsupported("IDirectSoundBuffer::Lock", "flags");
  if (part1 == nullptr || bytes1 == nullptr || offset >= bytes_ || bytes == 0 || bytes > bytes_)
    return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  if (lost_) return DSERR_BUFFERLOST;
  if (g_fail_lock) return DSERR_INVALIDCALL;
  // A range past the end goes on at the start: in a buffer of 1000 bytes, 300 bytes from offset
  // 800 give 200 there and 100 at the start. Both parts point into the samples themselves, not a
  // copy.
  DWORD first = std::min(bytes, bytes_ - offset);
  *part1 = data_.get() + offset;
  *bytes1 = first;
  if (part2 != nullptr) *part2 = first < bytes ? data_.get() : nullptr;
  if (bytes2 != nullptr) *bytes2 = bytes - first;
  return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  // Nothing needs copying back, so Unlock only checks that the parts lie inside the buffer; a null
  // part passes. `bytes <= bytes_` is tested before the subtraction, which would otherwise wrap
  // below zero.
  auto inside = [&](void* part, DWORD bytes) {
    auto* p = static_cast<uint8_t*>(part);
    return part == nullptr ||
           (p >= data_.get() && bytes <= bytes_ && static_cast<DWORD>(p - data_.get()) <= bytes_ - bytes);
  };
  return inside(part1, bytes1) && inside(part2, bytes2) ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  if (reserved != 0 || priority != 0 || (flags & ~DSBPLAY_LOOPING) != 0)
    return Unsupported("IDirectSoundBuffer::Play", "arguments");
  {
    Moment moment;
    if (lost_) return DSERR_BUFFERLOST;
    // Play on a playing buffer keeps its position and changes only whether it loops. A stopped one
    // starts from position_, wherever Stop or SetCurrentPosition left it.
    if (Playing())
      moment.Changed();
    else
      moment.Started(this);
    playing_ = true;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
  }
  // Called once playing_ is set and the Moment has ended, so the keeper, when woken, finds the
  // buffer already playing.
  WantSound();
  return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  if (offset >= bytes_) return DSERR_INVALIDPARAM;
  Moment moment;
  // Rounds down to a whole frame: offset 7 with 4-byte frames gives frame 1, stored in the upper
  // 32 bits with no fraction.
  position_ = static_cast<uint64_t>(offset / format_.nBlockAlign) << 32;
  if (Playing()) moment.Started(this);
  return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
  if (!Primary()) return DSERR_INVALIDCALL;
  if (!device_->MaySetFormat()) return DSERR_PRIOLEVELNEEDED;
  if (format == nullptr || !IsOutputFormat(*format))
    return Unsupported("SetFormat", "format other than the output's");
  // Nothing is converted: a format other than the output's was turned away above, so this only
  // records what was asked for.
  format_ = *format;
  return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency) {
  // DSBFREQUENCY_ORIGINAL lies outside the range of real rates and has to be let through by
  // itself.
  return Store(
      DSBCAPS_CTRLFREQUENCY,
      frequency == DSBFREQUENCY_ORIGINAL || (frequency >= DSBFREQUENCY_MIN && frequency <= DSBFREQUENCY_MAX),
      &SoundBuffer::frequency_, frequency);
}

HRESULT SoundBuffer::SetPan(LONG pan) {
  return Store(DSBCAPS_CTRLPAN, pan >= DSBPAN_LEFT && pan <= DSBPAN_RIGHT, &SoundBuffer::pan_, pan);
}

HRESULT SoundBuffer::SetVolume(LONG volume) {
  return Store(DSBCAPS_CTRLVOLUME, volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX, &SoundBuffer::volume_,
               volume);
}

HRESULT SoundBuffer::Stop() {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  Moment moment;
  // Asked before playing_ is cleared, as Playing() would be false afterwards and the queue would
  // keep the stopped sound.
  if (Playing()) moment.Changed();
  playing_ = false;
  return DS_OK;
}

HRESULT SoundBuffer::Restore() {
  if (HRESULT hr = NeedsControl(0); FAILED(hr)) return hr;
  std::lock_guard<std::mutex> lock(TheMixer().mutex);
  // Each failed call uses up one of the failures that Lose set: with 2, two calls fail and the
  // third succeeds. The samples stay zeroed and the buffer stopped, so the caller must fill it and
  // play it again.
  if (lost_ && failed_restores_ > 0) {
    --failed_restores_;
    return DSERR_BUFFERLOST;
  }
  lost_ = false;
  return DS_OK;
}

HRESULT SoundBuffer::SetNotifications(DWORD count, const DSBPOSITIONNOTIFY* positions) {
  if (count > 0 && positions == nullptr) return DSERR_INVALIDPARAM;
  // The whole list is checked before any of it is taken, so a bad entry leaves the old
  // notifications in place. A count of 0 clears them.
  for (DWORD i = 0; i < count; ++i)
    if (positions[i].dwOffset >= bytes_ || positions[i].hEventNotify == nullptr) return DSERR_INVALIDPARAM;
  Moment moment;
  if (playing_) return DSERR_INVALIDCALL;
  notifications_.assign(positions, positions + count);
  return DS_OK;
}

void SoundBuffer::ReadFrame(uint32_t index, float* left, float* right) const {
  const uint8_t* frame = data_.get() + static_cast<size_t>(index) * format_.nBlockAlign;
  auto sample = [&](int channel) -> float {
    // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 becomes -32768,
    // 128 becomes 0 and 255 becomes 32512.
    if (format_.wBitsPerSample == 8) return (frame[channel] - 128) * 256.0f;
    const uint8_t* p = frame + 2 * channel;
    // Put together low byte first, whatever the machine's byte order; the cast restores the sign.
    return static_cast<int16_t>(p[0] | (p[1] << 8));
  };
  *left = sample(0);
  *right = format_.nChannels == 2 ? sample(1) : *left;
}

// The buffer's signal at a 32.32 frame position, interpolated linearly
// between the frame there and the next one.
void SoundBuffer::Sample(uint64_t position, float* left, float* right) const {
  uint32_t index = static_cast<uint32_t>(position >> 32);
  uint32_t fraction = static_cast<uint32_t>(position);
  ReadFrame(index, left, right);
  if (fraction == 0) return;
  // After the last frame comes the first one in a looping buffer; a one-shot buffer holds its last
  // frame.
  uint32_t next = index + 1 < Frames() ? index + 1 : looping_ ? 0 : index;
  float next_left, next_right;
  ReadFrame(next, &next_left, &next_right);
  // The fraction is in units of 1 / 2^32: 0x40000000 is 0.25, so between samples 100 and 200 the
  // result is 125.
  float t = static_cast<float>(fraction * (1.0 / 4294967296.0));
  *left += (next_left - *left) * t;
  *right += (next_right - *right) * t;
}

bool SoundBuffer::Ahead(int64_t frames, uint64_t* position) const {
  *position = position_;
  if (!playing_ || lost_) return false;
  if (frames <= 0) return true;
  const uint64_t length = static_cast<uint64_t>(Frames()) << 32;
  const uint64_t at = position_ + static_cast<uint64_t>(frames) * Step();
  // Reaching the length exactly already counts as the end. In a buffer of 1000 frames at 900, 100
  // output frames at a step of 2 lead to 1100: a looping buffer is then at 100, a one-shot one
  // back at 0 and no longer playing.
  if (at < length) {
    *position = at;
    return true;
  }
  *position = looping_ ? at % length : 0;
  return looping_;
}

bool SoundBuffer::MixInto(int32_t* mix, size_t frames, int64_t ahead) const {
  uint64_t position;
  if (!Ahead(ahead, &position)) return false;
  const uint64_t length = static_cast<uint64_t>(Frames()) << 32;
  const uint64_t step = Step();
  const float gain = Gain(volume_);
  // Pan only attenuates the far side: 600 takes the left to about half and leaves the right as it
  // is, -600 does the reverse.
  const float left_gain = gain * Gain(-std::max<LONG>(pan_, 0));
  const float right_gain = gain * Gain(std::min<LONG>(pan_, 0));
  for (size_t i = 0; i < frames; ++i) {
    float left, right;
    Sample(position, &left, &right);
    // Adds to what other buffers put there; the 32-bit sum is not clipped here.
    mix[2 * i] += static_cast<int32_t>(std::lrint(left * left_gain));
    mix[2 * i + 1] += static_cast<int32_t>(std::lrint(right * right_gain));
    position += step;
    if (position < length) continue;
    // A one-shot buffer ends here.
    if (!looping_) break;
    // A modulo, not one subtraction, since a step can be longer than a tiny buffer: with 3 frames
    // and a step of 8, frame 2 goes to 10 and so to 1.
    position %= length;
  }
  return true;
}

void SoundBuffer::Advance(int64_t frames, std::vector<HANDLE>* fired) {
  if (!playing_ || lost_ || held_ || frames <= 0) return;
  // Kept because Ahead overwrites position_ below, while the notifications are counted from the
  // old place.
  const uint64_t start = position_;
  uint64_t travelled = static_cast<uint64_t>(frames) * Step();
  if (Ahead(frames, &position_)) {
    CollectNotifications(start, travelled, fired);
    return;
  }
  // The end: the buffer stops and goes back to its start.
  travelled = (static_cast<uint64_t>(Frames()) << 32) - start;
  playing_ = false;
  CollectNotifications(start, travelled, fired);
}

// The notifications whose offsets the play cursor reached or passed going
// `travelled` frames (32.32) forward from `start`: offset n fires when it lies
// in (start, start + travelled], counted round the buffer.
void SoundBuffer::CollectNotifications(uint64_t start, uint64_t travelled, std::vector<HANDLE>* fired) const {
  const uint64_t align = format_.nBlockAlign;
  const uint64_t from = (start >> 32) * align;
  // Counts the whole frames crossed, not the whole part of `travelled`: from 1.75, half a frame
  // reaches 2.25 and crosses frame 2, though `travelled` alone would round down to 0.
  const uint64_t advanced = (((start + travelled) >> 32) - (start >> 32)) * align;
  if (advanced == 0) return;
  for (const DSBPOSITIONNOTIFY& n : notifications_) {
    // With 1000 bytes, `from` 900 and 200 advanced, offset 50 lies 150 ahead and fires, while
    // offset 900 itself lies a full round ahead and does not. An entry is added at most once a
    // call, even after several rounds.
    uint64_t ahead = n.dwOffset > from ? n.dwOffset - from : n.dwOffset + bytes_ - from;
    if (ahead <= advanced) fired->push_back(n.hEventNotify);
  }
}

w32test::SoundBufferState SoundBuffer::State() const {
  w32test::SoundBufferState state;
  state.bytes = bytes_;
  state.flags = flags_;
  state.samples_per_second = format_.nSamplesPerSec;
  state.channels = format_.nChannels;
  state.bits_per_sample = format_.wBitsPerSample;
  state.volume = volume_;
  state.pan = pan_;
  state.frequency = frequency_;
  state.playing = playing_;
  state.looping = looping_;
  state.lost = lost_;
  // The state's own position, not the one being heard that GetCurrentPosition works out.
  state.position = static_cast<DWORD>(position_ >> 32) * format_.nBlockAlign;
  return state;
}

// The caller holds the mixer's mutex. The samples are shared, so clearing them also empties the
// buffer's duplicates.
void SoundBuffer::Lose(int failed_restores) {
  lost_ = true;
  playing_ = false;
  failed_restores_ = failed_restores;
  std::fill(data_.get(), data_.get() + bytes_, 0);
}

}  // namespace host::sound

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** object, IUnknown* outer) {
  using namespace host::sound;
  if (object == nullptr) return DSERR_INVALIDPARAM;
  *object = nullptr;
  if (device != nullptr || outer != nullptr) return Unsupported("DirectSoundCreate", "device or aggregation");
  if (g_fail_create) return DSERR_NODRIVER;
  Mixer& mixer = TheMixer();
  {
    // Held over both the test and the count, so two threads creating the first device cannot both
    // open the output. A failed opening leaves the count as it was, and the next call tries again.
    std::lock_guard<std::mutex> lock(mixer.output_mutex);
    if (mixer.devices == 0 && !OpenOutput(mixer)) return DSERR_NODRIVER;
    ++mixer.devices;
  }
  *object = new DirectSound;
  return DS_OK;
}

namespace w32test {

using namespace host::sound;

// A snapshot taken under one lock, in the order the buffers were made; primary buffers are not in
// the mixer's list and so do not appear.
std::vector<SoundBufferState> SoundBuffers() {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  std::vector<SoundBufferState> states;
  for (const SoundBuffer* buffer : mixer.buffers) states.push_back(buffer->State());
  return states;
}

void SetDirectSoundFails(bool fail) { g_fail_create = fail; }
void SetSoundLockFails(bool fail) { g_fail_lock = fail; }

void LoseSoundBuffers(int failed_restores) {
  Mixer& mixer = TheMixer();
  std::lock_guard<std::mutex> lock(mixer.mutex);
  for (SoundBuffer* buffer : mixer.buffers) buffer->Lose(failed_restores);
}

}  // namespace w32test
