#pragma once
// Keeps the output going for the devices: opens it for the first device (the
// sound server's stream where a server answers, else SDL's device), closes it
// while nothing plays and opens it again when a buffer starts, plays unheard
// in time while none can be opened, and closes it with the last device. Only
// host/sound/ includes it.

#include <SDL.h>

#include <atomic>

#include "host/sound/Mixer.h"

namespace host::sound {

// The open device that tests made vanish, 0 when none, and whether its
// callback stopped (else it goes on into nothing).
extern std::atomic<SDL_AudioDeviceID> g_vanished;
extern std::atomic<bool> g_vanished_silently;

// Tells the keeper that a buffer started playing. Only a closed device needs
// waking it: while the device is open (or closing), the keeper looks at
// `sound_wanted` before it sleeps again.
void WantSound();

// Opens the output for the first device; the caller holds the output mutex.
bool OpenOutput(Mixer& mixer);

// A device goes; with the last one the keeper stops and the output closes.
void CloseOutput(Mixer& mixer);

}  // namespace host::sound
