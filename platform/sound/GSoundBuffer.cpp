/*
 * Turns an Ogg Vorbis file into a playable DirectSound buffer, and can drop that buffer and
 * rebuild it from the remembered path. Create works in a fixed order: the opened file gives
 * format_ and length_, the buffer is made from those two, and decoding then fills it. CreateLike
 * skips the decoding by duplicating another effect's buffer. A null buffer_ is the unloaded state,
 * which the playback calls answer with CO_E_NOTINITIALIZED.
 */
#include "platform/sound/GSoundBuffer.h"

#include <algorithm>

#include "platform/sound/GOggFile.h"
#include "platform/sound/SoundVolume.h"

GSoundBuffer::~GSoundBuffer() {
  if (buffer_ != nullptr) buffer_->Release();
}

bool GSoundBuffer::Create(const char* path) {
  if (path == nullptr) return false;
  Unload();
  path_ = path;
  GOggFile file;
  if (FAILED(file.Open(path))) return false;
  format_ = *file.GetFormat();
  length_ = HeldLength(file);
  // The device checks the format as it makes the buffer, before anything
  // is decoded; the buffer costs at most kMostBytes, whatever the file.
  if (MakeBuffer() && Decode(file)) return true;
  // Releases a buffer that was made but not filled; path_ stays, so a later Reload can try the
  // file again.
  Unload();
  return false;
}

DWORD GSoundBuffer::HeldLength(const GOggFile& file) {
  const DWORD align = std::max<DWORD>(file.GetFormat()->nBlockAlign, 1);
  // Cuts at a whole frame: a block align of 4 allows 2,646,000 frames, or 10,584,000 bytes.
  return std::min(file.GetLength(), kMostBytes / align * align);
}

bool GSoundBuffer::MakeBuffer() {
  DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                    length_, 0, &format_};
  return SUCCEEDED(device_->CreateSoundBuffer(&desc, &buffer_, nullptr));
}

bool GSoundBuffer::CreateLike(GSoundBuffer& same) {
  Unload();
  path_ = same.path_;
  format_ = same.format_;
  length_ = same.length_;
  if (same.buffer_ == nullptr) return true;
  // A duplicate starts with the original's settings; Create's are these.
  if (SUCCEEDED(device_->DuplicateSoundBuffer(same.buffer_, &buffer_)) && SUCCEEDED(SetVolume(kFullVolume)) &&
      SUCCEEDED(SetPan(0)) && SUCCEEDED(SetFrequency(DSBFREQUENCY_ORIGINAL)))
    return true;
  Unload();
  return false;
}

bool GSoundBuffer::Decode(GOggFile& file) {
  void* part1;
  DWORD bytes1;
  if (buffer_ == nullptr || FAILED(buffer_->Lock(0, length_, &part1, &bytes1, nullptr, nullptr, 0)))
    return false;
  DWORD read = 0;
  file.ReadAll(static_cast<uint8_t*>(part1), bytes1, &read);
  buffer_->Unlock(part1, bytes1, nullptr, 0);
  // ReadAll returns S_OK even for a short file, so only the byte count tells.
  return read >= length_;
}

void GSoundBuffer::Unload() {
  if (buffer_ != nullptr) buffer_->Release();
  buffer_ = nullptr;
}

bool GSoundBuffer::Reload() {
  if (buffer_ != nullptr) return true;
  // A copy, so that the pointer given to Create does not point into path_, which Create assigns.
  const std::string path = path_;
  if (Create(path.c_str()) && SUCCEEDED(SetFrequency(DSBFREQUENCY_ORIGINAL))) return true;
  Unload();
  return false;
}

bool GSoundBuffer::Fill() {
  GOggFile file;
  // The buffer's size was fixed when it was made, so a file whose held length has changed is
  // refused.
  if (buffer_ == nullptr || FAILED(file.Open(path_.c_str())) || HeldLength(file) != length_) return false;
  return Decode(file);
}

HRESULT GSoundBuffer::Play(bool restart) {
  if (buffer_ == nullptr) return CO_E_NOTINITIALIZED;
  DWORD status = 0;
  buffer_->GetStatus(&status);
  // Restore brings back the memory but not the samples, hence the decoding.
  if ((status & DSBSTATUS_BUFFERLOST) != 0 && SUCCEEDED(buffer_->Restore())) Fill();
  if (restart && (status & DSBSTATUS_PLAYING) != 0) {
    buffer_->Stop();
    buffer_->SetCurrentPosition(0);
  }
  return buffer_->Play(0, 0, 0);
}

HRESULT GSoundBuffer::SetVolume(int volume) {
  return buffer_ ? buffer_->SetVolume(VolumeToAttenuation(volume)) : CO_E_NOTINITIALIZED;
}

HRESULT GSoundBuffer::SetPan(LONG pan) { return buffer_ ? buffer_->SetPan(pan) : CO_E_NOTINITIALIZED; }

HRESULT GSoundBuffer::SetFrequency(DWORD frequency) {
  return buffer_ ? buffer_->SetFrequency(frequency) : CO_E_NOTINITIALIZED;
}

HRESULT GSoundBuffer::GetFrequency(DWORD* frequency) {
  return buffer_ ? buffer_->GetFrequency(frequency) : CO_E_NOTINITIALIZED;
}

bool GSoundBuffer::IsPlaying() {
  DWORD status = 0;
  return buffer_ != nullptr && SUCCEEDED(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

HRESULT GSoundBuffer::Stop() {
  if (buffer_ == nullptr) return CO_E_NOTINITIALIZED;
  buffer_->Stop();
  // A DirectSound stop keeps the position; without this the next Play would resume midway.
  return buffer_->SetCurrentPosition(0);
}
