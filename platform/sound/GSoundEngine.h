#pragma once
// The game's sound: the DirectSound device with its 44100 Hz, 16-bit stereo
// output, the effect bank and the music player. Without a device both
// creators give null and the game runs silently.

#include <memory>

#include "host/sound/w32dsound.h"
#include "platform/sound/GOggMusicPlayer.h"
#include "platform/sound/GSoundBank.h"

class GSoundEngine {
 public:
  // Takes the owner window of the device and of the error boxes, and seeds
  // the standard random generator from the clock (the random choice of music
  // relies on it).
  explicit GSoundEngine(HWND owner);
  // Deletes the bank, then the player (ending its thread), then the device.
  ~GSoundEngine();
  GSoundEngine(const GSoundEngine&) = delete;
  GSoundEngine& operator=(const GSoundEngine&) = delete;

  // Creates the device at the priority level and sets the output format.
  // False when a device exists already or a step fails; a failure shows
  // "Error initializing DirectSound", and a device made before the failing
  // step stays, so that the bank and the player can still use it.
  bool Init();
  // The effect bank, made on the first call with effects 0..count - 1 loaded
  // from the folder; later calls give the same bank whatever their arguments.
  // Null without a device.
  GSoundBank* CreateEffectBank(int count, const char* folder);
  // The music player, made on the first call with its thread started; later
  // calls give the same player. Null without a device or when the thread
  // cannot start.
  GOggMusicPlayer* CreateMusicPlayer(const char* folder);

 private:
  bool Fail();

  IDirectSound* device_ = nullptr;
  std::unique_ptr<GOggMusicPlayer> player_;
  std::unique_ptr<GSoundBank> bank_;
  HWND owner_;
};
