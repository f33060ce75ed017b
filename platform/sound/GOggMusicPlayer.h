#pragma once
// Music: Ogg Vorbis tracks named by number in one folder ("<folder><n>.ogg"),
// streamed through one looping buffer of 256 KB. A thread of the player's
// own refills the buffer 32 KB segment by segment as playback passes each
// segment's end, chaining tracks by the playlist and the mode.
//
// Public operations belong to the main thread; the refill thread shares the
// player's state with it under the player's lock. At most one player is
// active (has its thread running) at a time.

#include <cstdint>
#include <memory>

#include "base/containers/GArray.h"
#include "host/sound/w32dsound.h"
#include "host/system/w32sync.h"
#include "platform/sound/GOggStream.h"

class GOggMusicPlayer {
 public:
  // Modes: what follows the end of a track.
  static constexpr int16_t kStopAtEnd = 0;  // and any value other than these two
  static constexpr int16_t kPlaylist = 1;   // the next entry, wrapping round
  static constexpr int16_t kRepeat = 2;     // the current entry again

  // The folder (kept up to 1023 bytes; "OGG\" when null) is put before the
  // track numbers.
  GOggMusicPlayer(IDirectSound* device, HWND owner, const char* folder);
  // Shuts down first.
  ~GOggMusicPlayer();
  GOggMusicPlayer(const GOggMusicPlayer&) = delete;
  GOggMusicPlayer& operator=(const GOggMusicPlayer&) = delete;

  // Starts the refill thread at the highest thread priority and makes this
  // the active player. False when a player is active already or the thread
  // cannot be made.
  bool StartThread();
  // Appends the track to the playlist, makes it current and starts looping
  // playback of it from its start. False, with the entry removed again and
  // no current entry, when the file cannot be opened or primed; otherwise
  // whether the buffer started.
  bool PlayTrack(int16_t track);
  void AddToPlaylist(int16_t track);
  void SetMode(int16_t mode);
  // A volume of 0..10000, while active; values above 10000 are ignored.
  void SetVolume(int16_t volume);
  // Stops playback where it is, while active.
  void Stop();
  bool IsPlaying();
  // While active: stops, ends the refill thread and waits for it, and frees
  // the buffer and the decoder; the player is no longer active.
  void Shutdown();

 private:
  static constexpr DWORD kBufferBytes = 0x40000;
  static constexpr DWORD kSegmentBytes = 0x8000;
  static constexpr int kSegments = 8;

  bool IsActive() const;
  bool NextTrack(int16_t* track);
  HRESULT OpenTrack(int16_t track, bool may_recreate);
  HRESULT CreateBuffer();
  HRESULT RestoreBuffer();
  DWORD WriteFromDecoder(DWORD offset, DWORD length);
  void WriteSilence(DWORD offset, DWORD length);
  HRESULT FillRange(DWORD offset, DWORD length);
  HRESULT PrimeBuffer();
  HRESULT PlayFile(int16_t track);
  void RestartWithOpenTrack();
  HRESULT HandleNotification();
  bool ServeNotification();
  static DWORD RefillThread(LPVOID owner);

  GArray<int16_t> playlist_;
  int16_t index_ = -1;
  int16_t mode_ = kStopAtEnd;
  int16_t volume_ = 10000;
  IDirectSound* device_;
  IDirectSoundBuffer* buffer_ = nullptr;
  DSBPOSITIONNOTIFY notifications_[kSegments] = {};
  int last_filled_ = kSegments - 1;
  int playing_segment_ = 0;
  int stop_segment_ = -1;
  bool restart_pending_ = false;  // the decoder holds a track of another format
  WAVEFORMATEX format_{};
  std::unique_ptr<GOggStream> decoder_;
  HANDLE event_ = nullptr;
  DWORD thread_id_ = 0;
  HANDLE thread_ = nullptr;
  HWND owner_;
  char folder_[1024];
  CRITICAL_SECTION lock_;
};
