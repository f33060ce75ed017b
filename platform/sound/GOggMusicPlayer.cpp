#include "platform/sound/GOggMusicPlayer.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/shell/w32msgbox.h"
#include "host/system/w32priority.h"
#include "host/window/w32queue.h"
#include "host/system/w32time.h"
#include "platform/sound/SoundVolume.h"

namespace {

// The player whose thread runs; read by the thread without the lock.
std::atomic<GOggMusicPlayer*> g_active{nullptr};

class Locked {
 public:
  explicit Locked(CRITICAL_SECTION* section) : section_(section) { EnterCriticalSection(section_); }
  ~Locked() { LeaveCriticalSection(section_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CRITICAL_SECTION* section_;
};

}  // namespace

GOggMusicPlayer::GOggMusicPlayer(IDirectSound* device, HWND owner, const char* folder)
    : device_(device), owner_(owner) {
  std::snprintf(folder_, sizeof folder_, "%s", folder != nullptr ? folder : "OGG\\");
  InitializeCriticalSection(&lock_);
}

GOggMusicPlayer::~GOggMusicPlayer() {
  Shutdown();
  DeleteCriticalSection(&lock_);
}

bool GOggMusicPlayer::IsActive() const { return g_active.load() == this; }

bool GOggMusicPlayer::StartThread() {
  // Claimed before the thread exists, so that the thread finds its player
  // from its first pass.
  GOggMusicPlayer* none = nullptr;
  if (!g_active.compare_exchange_strong(none, this)) return false;
  event_ = CreateEventA(nullptr, FALSE, FALSE, "OGGPlayerEvent");
  if (event_ != nullptr) thread_ = CreateThread(nullptr, 0, &RefillThread, owner_, 0, &thread_id_);
  if (thread_ == nullptr) {
    if (event_ != nullptr) CloseHandle(event_);
    event_ = nullptr;
    g_active = nullptr;
    return false;
  }
  SetThreadPriority(thread_, THREAD_PRIORITY_HIGHEST);
  return true;
}

bool GOggMusicPlayer::PlayTrack(int16_t track) {
  Locked lock(&lock_);
  playlist_.Append(track);
  index_ = static_cast<int16_t>(playlist_.Count() - 1);
  Stop();
  if (FAILED(PlayFile(track))) {
    playlist_.RemoveRange(playlist_.Count() - 1, 1);
    index_ = -1;
    return false;
  }
  SetVolume(volume_);
  return SUCCEEDED(buffer_->Play(0, 0, DSBPLAY_LOOPING));
}

void GOggMusicPlayer::AddToPlaylist(int16_t track) {
  Locked lock(&lock_);
  playlist_.Append(track);
}

void GOggMusicPlayer::SetMode(int16_t mode) {
  Locked lock(&lock_);
  mode_ = mode;
}

void GOggMusicPlayer::SetVolume(int16_t volume) {
  Locked lock(&lock_);
  if (!IsActive() || volume > kFullVolume) return;
  if (buffer_ != nullptr) buffer_->SetVolume(VolumeToAttenuation(volume));
  volume_ = volume;
}

void GOggMusicPlayer::Stop() {
  Locked lock(&lock_);
  if (IsActive() && buffer_ != nullptr) buffer_->Stop();
}

bool GOggMusicPlayer::IsPlaying() {
  Locked lock(&lock_);
  DWORD status = 0;
  return IsActive() && buffer_ != nullptr && SUCCEEDED(buffer_->GetStatus(&status)) &&
         (status & DSBSTATUS_PLAYING) != 0;
}

void GOggMusicPlayer::Shutdown() {
  if (!IsActive()) return;
  Stop();
  PostThreadMessageA(thread_id_, WM_QUIT, 0, 0);
  WaitForSingleObject(thread_, INFINITE);
  CloseHandle(thread_);
  thread_ = nullptr;
  // The buffer goes before its event, so that no notification can name the
  // closed event.
  if (buffer_ != nullptr) buffer_->Release();
  buffer_ = nullptr;
  CloseHandle(event_);
  event_ = nullptr;
  decoder_.reset();
  g_active = nullptr;
}

// The entry that follows the end of a track, as the mode says.
bool GOggMusicPlayer::NextTrack(int16_t* track) {
  const int count = playlist_.Count();
  if (count == 0) return false;
  if (mode_ == kPlaylist) {
    index_ = static_cast<int16_t>((index_ + 1) % count);
  } else if (mode_ == kRepeat) {
    if (index_ < 0) index_ = 0;
  } else {
    return false;
  }
  *track = *playlist_.At(index_);
  return true;
}

// Opens the track in the decoder (deleted again when that fails). A track
// whose format differs from the buffer's re-creates the buffer when
// `may_recreate` is set; otherwise the result is S_FALSE and the buffer is
// left alone.
HRESULT GOggMusicPlayer::OpenTrack(int16_t track, bool may_recreate) {
  char path[1024];
  int length = std::snprintf(path, sizeof path, "%s%d.ogg", folder_, track);
  if (!IsActive() || length < 0 || static_cast<size_t>(length) >= sizeof path) return E_INVALIDARG;
  if (!decoder_) decoder_ = std::make_unique<GOggStream>();
  HRESULT hr = decoder_->Open(path);
  if (FAILED(hr)) {
    decoder_.reset();
    return hr;
  }
  if (buffer_ != nullptr && std::memcmp(decoder_->GetFormat(), &format_, sizeof format_) == 0) return S_OK;
  if (!may_recreate) return S_FALSE;
  format_ = *decoder_->GetFormat();
  return CreateBuffer();
}

// A new streaming buffer of the current format whose notifications, one at
// the last frame of each segment, signal the player's event.
HRESULT GOggMusicPlayer::CreateBuffer() {
  if (buffer_ != nullptr) buffer_->Release();
  buffer_ = nullptr;
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC),
                    DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME,
                    kBufferBytes, 0, &format_};
  HRESULT hr = device_->CreateSoundBuffer(&desc, &buffer_, nullptr);
  if (FAILED(hr)) return hr;
  IDirectSoundNotify* notify = nullptr;
  hr = buffer_->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify));
  if (FAILED(hr)) return hr;
  for (int i = 0; i < kSegments; ++i) {
    DWORD end = kBufferBytes / kSegments * (i + 1) - 1;
    notifications_[i] = {end - end % format_.nBlockAlign, event_};
  }
  hr = notify->SetNotificationPositions(kSegments, notifications_);
  notify->Release();
  return hr;
}

HRESULT GOggMusicPlayer::RestoreBuffer() {
  DWORD status = 0;
  HRESULT hr = buffer_->GetStatus(&status);
  if (FAILED(hr) || (status & DSBSTATUS_BUFFERLOST) == 0) return hr;
  while ((hr = buffer_->Restore()) == DSERR_BUFFERLOST) Sleep(10);
  return hr;
}

DWORD GOggMusicPlayer::WriteFromDecoder(DWORD offset, DWORD length) {
  void* part;
  DWORD bytes;
  if (!decoder_ || FAILED(buffer_->Lock(offset, length, &part, &bytes, nullptr, nullptr, 0))) return 0;
  DWORD written = 0;
  decoder_->Read(static_cast<uint8_t*>(part), bytes, &written);
  buffer_->Unlock(part, bytes, nullptr, 0);
  return written;
}

void GOggMusicPlayer::WriteSilence(DWORD offset, DWORD length) {
  void* part;
  DWORD bytes;
  if (FAILED(buffer_->Lock(offset, length, &part, &bytes, nullptr, nullptr, 0))) return;
  std::memset(part, format_.wBitsPerSample == 8 ? 128 : 0, bytes);
  buffer_->Unlock(part, bytes, nullptr, 0);
}

// Fills the range from the decoder, chaining to the tracks that follow. When
// none follows, or a whole pass over the playlist yields nothing (no entry
// can be read, or all are empty), the rest is silence and playback is to stop
// at the segment after the data. A following track of another format cannot
// go into this buffer: it waits in the decoder, and playback restarts with it
// in a new buffer once this buffer has played up to the same point.
HRESULT GOggMusicPlayer::FillRange(DWORD offset, DWORD length) {
  HRESULT hr = RestoreBuffer();
  if (FAILED(hr)) return hr;
  DWORD written = WriteFromDecoder(offset, length);
  int fruitless = 0;
  int16_t track;
  while (written < length && offset + written < kBufferBytes) {
    const bool next = fruitless < playlist_.Count() && NextTrack(&track);
    restart_pending_ = next && OpenTrack(track, false) == S_FALSE;
    if (!next || restart_pending_) {
      stop_segment_ = static_cast<int>((offset + written) / kSegmentBytes + 1) % kSegments;
      WriteSilence(offset + written, length - written);
      if (!restart_pending_) index_ = -1;
      break;
    }
    DWORD more = WriteFromDecoder(offset + written, length - written);
    fruitless = more > 0 ? 0 : fruitless + 1;
    written += more;
  }
  return S_OK;
}

// Fills the whole buffer from the open track and rewinds it.
HRESULT GOggMusicPlayer::PrimeBuffer() {
  playing_segment_ = 0;
  stop_segment_ = -1;
  restart_pending_ = false;
  HRESULT hr = FillRange(0, kBufferBytes);
  if (FAILED(hr)) return hr;
  last_filled_ = kSegments - 1;
  return buffer_->SetCurrentPosition(0);
}

HRESULT GOggMusicPlayer::PlayFile(int16_t track) {
  if (!IsActive()) return E_FAIL;
  HRESULT hr = OpenTrack(track, true);
  return FAILED(hr) ? hr : PrimeBuffer();
}

// Playback goes on with the waiting track of another format in a buffer made
// for it. When that cannot be, the music stops.
void GOggMusicPlayer::RestartWithOpenTrack() {
  format_ = *decoder_->GetFormat();
  if (FAILED(CreateBuffer()) || FAILED(PrimeBuffer())) {
    if (buffer_ != nullptr) buffer_->Stop();
    return;
  }
  buffer_->SetVolume(VolumeToAttenuation(volume_));
  buffer_->Play(0, 0, DSBPLAY_LOOPING);
}

// Refills the segments played since the last notification, or stops at the
// stop segment. Runs on the refill thread with the lock held.
HRESULT GOggMusicPlayer::HandleNotification() {
  if (buffer_ == nullptr) return CO_E_NOTINITIALIZED;
  HRESULT hr = RestoreBuffer();
  if (FAILED(hr)) return hr;
  DWORD play = 0;
  hr = buffer_->GetCurrentPosition(&play, nullptr);
  if (FAILED(hr)) return hr;
  const int segment = static_cast<int>(play / kSegmentBytes);
  if (segment == playing_segment_) return S_OK;
  if (segment == stop_segment_ && restart_pending_) {
    RestartWithOpenTrack();
    return S_OK;
  }
  if (segment == stop_segment_) return buffer_->Stop();
  if (stop_segment_ < 0) {
    for (int s = (last_filled_ + 1) % kSegments; s != playing_segment_; s = (s + 1) % kSegments)
      FillRange(s * kSegmentBytes, kSegmentBytes);
    FillRange(playing_segment_ * kSegmentBytes, kSegmentBytes);
  } else if ((segment + 1) % kSegments == stop_segment_) {
    WriteSilence(stop_segment_ * kSegmentBytes, kSegmentBytes);
  }
  last_filled_ = playing_segment_;
  playing_segment_ = segment;
  return S_OK;
}

// One notification for the active player; false when handling it failed.
bool GOggMusicPlayer::ServeNotification() {
  Locked lock(&lock_);
  DWORD status = 0;
  if (!IsActive() || buffer_ == nullptr || FAILED(buffer_->GetStatus(&status)) ||
      (status & DSBSTATUS_PLAYING) == 0) {
    return true;
  }
  return SUCCEEDED(HandleNotification());
}

DWORD GOggMusicPlayer::RefillThread(LPVOID owner) {
  bool quit = false;
  while (!quit) {
    GOggMusicPlayer* player = g_active.load();
    HANDLE event = player != nullptr ? player->event_ : nullptr;
    DWORD woke = MsgWaitForMultipleObjects(event != nullptr ? 1 : 0, &event, FALSE, INFINITE, QS_ALLEVENTS);
    if (event != nullptr && woke == WAIT_OBJECT_0 && !player->ServeNotification()) {
      // Shown outside the lock, so that the main thread is not held up.
      MessageBoxA(static_cast<HWND>(owner), "Error handling DirectSound notifications", "Ogg Player",
                  MB_ICONERROR);
      quit = true;
    }
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
      if (msg.message == WM_QUIT) quit = true;
  }
  return 0;
}
