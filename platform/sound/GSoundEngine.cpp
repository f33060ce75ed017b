/*
 * Owns one DirectSound device and lends it to an effect bank and a music player, each built on
 * first request and then kept. Init has to run first, because both creators hand the device
 * pointer on and give null while it is unset. The bank and the player work through that pointer,
 * so the destructor drops them before releasing it.
 */
#include "platform/sound/GSoundEngine.h"

#include <cstdlib>

#include "host/shell/w32msgbox.h"
#include "host/system/w32time.h"

GSoundEngine::GSoundEngine(HWND owner) : owner_(owner) { std::srand(timeGetTime()); }

GSoundEngine::~GSoundEngine() {
  bank_.reset();
  player_.reset();
  if (device_ != nullptr) device_->Release();
}

bool GSoundEngine::Fail() {
  MessageBoxA(owner_, "Error initializing DirectSound", "Viv Eruvez", MB_ICONERROR);
  return false;
}

bool GSoundEngine::Init() {
  if (device_ != nullptr) return false;
  if (FAILED(DirectSoundCreate(nullptr, &device_, nullptr))) {
    device_ = nullptr;
    return Fail();
  }
  if (FAILED(device_->SetCooperativeLevel(owner_, DSSCL_PRIORITY))) return Fail();
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  if (FAILED(device_->CreateSoundBuffer(&desc, &primary, nullptr))) return Fail();
  // A sample frame is 2 channels of 2 bytes, so 4 bytes, and a second takes 44100 x 4 = 176400
  // bytes.
  WAVEFORMATEX output{WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0};
  HRESULT hr = primary->SetFormat(&output);
  // The format stays in force without the primary buffer.
  primary->Release();
  return SUCCEEDED(hr) || Fail();
}

GSoundBank* GSoundEngine::CreateEffectBank(int count, const char* folder) {
  if (device_ == nullptr) return nullptr;
  if (!bank_) {
    bank_ = std::make_unique<GSoundBank>(device_, owner_, folder);
    bank_->LoadEffects(count);
  }
  return bank_.get();
}

GOggMusicPlayer* GSoundEngine::CreateMusicPlayer(const char* folder) {
  if (device_ == nullptr) return nullptr;
  if (!player_) {
    player_ = std::make_unique<GOggMusicPlayer>(device_, owner_, folder);
    // A player whose thread did not start is dropped, so the next call tries again with a new one.
    if (!player_->StartThread()) player_.reset();
  }
  return player_.get();
}
