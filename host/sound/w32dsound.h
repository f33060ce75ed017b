#pragma once
// DirectSound, as the sound engine, the music player and the effect bank use
// it: one device, its primary buffer (only its format is set), and secondary
// buffers of PCM data that a mixer of our own plays into one output of
// 44100 Hz, 16-bit stereo. Buffers have a play cursor, looping, volume in
// hundredths of a decibel, pan, frequency, status, lost buffers with Restore,
// and position notifications that signal events (host/system/w32sync.h) as the play
// cursor passes them. A buffer that plays once stops at its end and goes back
// to its start, so playing it again plays it whole.
//
// The output is a stream to the PulseAudio (or PipeWire) server where one
// answers and SDL's audio driver is left to choose or is "pulseaudio", else
// an SDL audio device; either is closed while nothing plays and opened again
// when a buffer starts. A sound that starts is heard within about 40 ms
// (through a sound server, about 10 ms: its deep queue is rewritten from
// just ahead of what plays when a buffer starts, stops or changes, and
// play cursors and notifications follow what the server plays). When the
// open device vanishes and while none
// can be opened again (the sound server went away, the device was
// unplugged), buffers play on unheard, in time, and the device is tried
// again every few seconds. Tests use a manual
// mode without a device in which they run the mixer themselves
// (host/test/w32test_audio.h).

#include "host/core/w32base.h"

// The layout of a PCM format, packed to its 18 bytes so that two formats can
// be compared byte for byte.
#pragma pack(push, 1)
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX is compared as 18 bytes");
using LPWAVEFORMATEX = WAVEFORMATEX*;
constexpr WORD WAVE_FORMAT_PCM = 1;

struct DSBUFFERDESC {
  DWORD dwSize;  // sizeof(DSBUFFERDESC)
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  LPWAVEFORMATEX lpwfxFormat;
};

struct DSBPOSITIONNOTIFY {
  DWORD dwOffset;
  HANDLE hEventNotify;
};

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 0x00000001;
constexpr DWORD DSSCL_PRIORITY = 0x00000002;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// Results.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

extern const GUID IID_IDirectSoundNotify;

class IDirectSoundBuffer : public IUnknown {
 public:
  // Byte offsets of the play cursor (block-aligned) and of the write cursor,
  // which runs 4096 bytes ahead of it. Either pointer may be null.
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  // The set frequency, or the format's own rate when none is set.
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  // Direct access to `bytes` bytes from `offset` (flags 0): the first part up
  // to the buffer's end, and the rest from its start as the second part (null
  // and 0 when there is none). Writing behind the play cursor is safe while
  // the buffer plays. DSERR_BUFFERLOST while the buffer is lost.
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                       DWORD flags) = 0;
  // Starts playing from the play cursor, once or (DSBPLAY_LOOPING) round and
  // round. DSERR_BUFFERLOST while the buffer is lost.
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT SetCurrentPosition(DWORD offset) = 0;
  // Primary buffer only, and only 44100 Hz, 16-bit stereo PCM: that is the
  // output's own format. Needs the DSSCL_PRIORITY level.
  virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
  // DSBFREQUENCY_ORIGINAL, or DSBFREQUENCY_MIN..DSBFREQUENCY_MAX samples per
  // second; the mixer resamples by linear interpolation.
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  // DSBPAN_LEFT..DSBPAN_RIGHT; the far side is attenuated by that many
  // hundredths of a decibel.
  virtual HRESULT SetPan(LONG pan) = 0;
  // DSBVOLUME_MIN (silence)..DSBVOLUME_MAX in hundredths of a decibel.
  virtual HRESULT SetVolume(LONG volume) = 0;
  // Stops playing; the play cursor stays where it is.
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  // Gives a lost buffer its memory back (its contents are gone and must be
  // written again); DSERR_BUFFERLOST while that is not yet possible.
  virtual HRESULT Restore() = 0;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

// A buffer made with DSBCAPS_CTRLPOSITIONNOTIFY gives this interface.
class IDirectSoundNotify : public IUnknown {
 public:
  // Replaces the buffer's notifications; only while it is stopped. Each
  // offset must lie inside the buffer; its event is signalled every time the
  // play cursor reaches or passes it.
  virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;
};

class IDirectSound : public IUnknown {
 public:
  // A primary buffer (DSBCAPS_PRIMARYBUFFER, no size and no format), or a
  // secondary buffer of dwBufferBytes bytes of a PCM format with 1 or 2
  // channels of 8 or 16 bits. The flags other than the primary flag say which
  // controls the buffer allows. The device stays alive while a buffer does.
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                    IUnknown* outer) = 0;
  // A secondary buffer holding the same samples as `original` (a write to
  // either is heard in both; they stay while either buffer does), with its
  // format, controls, volume, pan and frequency, stopped at its start: its
  // play cursor, playing and settings are its own from then on.
  // DSERR_INVALIDCALL for the primary buffer, DSERR_BUFFERLOST while the
  // original is lost.
  virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;
  // DSSCL_NORMAL or DSSCL_PRIORITY; the window is not used here.
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};
using LPDIRECTSOUND = IDirectSound*;

// The default device only (null GUID, no aggregation). DSERR_NODRIVER when no
// audio output can be opened.
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** object, IUnknown* outer);
