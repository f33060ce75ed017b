#pragma once
// Test controls for sound: a manual mode in which no audio device is opened
// and the test runs the mixer itself, a view of every secondary buffer, and
// injected failures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/core/w32base.h"

namespace w32test {

// Takes effect when the next DirectSound device is created.
void SetAudioManualMode(bool manual);

// Manual mode: mixes `frames` output frames, signals the notifications that
// the play cursors passed, and returns the output as interleaved 16-bit
// stereo samples.
std::vector<int16_t> AudioPump(size_t frames);

// Waits until every notification that AudioPump has signalled has been taken
// by a thread waiting for it, and that thread has come back to wait again:
// what it does for a notification is then done. False after `timeout_ms`.
bool AwaitNotificationsServed(uint32_t timeout_ms = 20000);

// A secondary buffer as the mixer sees it.
struct SoundBufferState {
  DWORD bytes = 0;
  DWORD flags = 0;
  DWORD samples_per_second = 0;
  WORD channels = 0;
  WORD bits_per_sample = 0;
  LONG volume = 0;
  LONG pan = 0;
  DWORD frequency = 0;  // 0: the format's own rate
  bool playing = false;
  bool looping = false;
  bool lost = false;
  DWORD position = 0;  // byte offset of the play cursor
};
// Every secondary buffer alive, oldest first.
std::vector<SoundBufferState> SoundBuffers();

// Makes DirectSoundCreate fail with DSERR_NODRIVER while set.
void SetDirectSoundFails(bool fail);

// How long the output device stays open after the last sound before it is
// closed; it opens again when a buffer starts playing.
void SetAudioLinger(uint32_t ms);
// How long after the output device failed to open it is tried again, while
// buffers play unheard in its stead.
void SetAudioRetry(uint32_t ms);
// Holds the sound server's stream thread this long each time it is woken to
// rewrite its queue, as a loaded machine might (0, the default: not at all).
void SetRewriteDelay(uint32_t ms);
// Makes opening the output device fail while set, as when the sound server
// has gone (and counts the openings refused, from 0).
void SetAudioOpenFails(bool fail);
uint32_t RefusedAudioOpenings();
// Whether the output device is open now.
bool AudioOutputOpen();
// The open output device vanishes, as when it is unplugged or its sound
// server dies, and plays nothing more until it is closed. Nothing happens
// while no device is open.
enum class Vanishing {
  kReported,  // SDL reports it stopped; its callback goes on, into nothing
  kSilently,  // its callback is no longer called, and nothing is reported
};
void VanishAudioOutput(Vanishing how);
// Starts (clearing what was kept) or stops keeping what the output device
// plays, as interleaved 16-bit stereo samples, from the end of what is
// queued for it then. Where the sound server's queue is rewritten, what is
// kept there is replaced, so the recording is what the server plays.
void RecordAudioOutput(bool record);
std::vector<int16_t> RecordedAudio();
// Its length in frames, without the copy.
size_t RecordedAudioFrames();
// Makes every Lock fail with DSERR_INVALIDCALL while set.
void SetSoundLockFails(bool fail);
// Loses every secondary buffer alive: each stops, its contents are cleared
// and its next `failed_restores` calls of Restore report DSERR_BUFFERLOST.
void LoseSoundBuffers(int failed_restores);

}  // namespace w32test
