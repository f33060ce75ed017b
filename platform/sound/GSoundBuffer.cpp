#include "platform/sound/GSoundBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
  length_ = file.GetLength();
  // The length is the file's own claim, which a damaged file can make far
  // beyond its audio: the samples are decoded first, into memory that grows
  // with what really decodes, and the buffer is made only for a whole sound.
  std::vector<uint8_t> pcm;
  if (!DecodeWhole(file, length_, pcm) || !MakeBuffer()) return false;
  void* to;
  DWORD toBytes;
  if (FAILED(buffer_->Lock(0, length_, &to, &toBytes, nullptr, nullptr, 0))) {
    Unload();
    return false;
  }
  std::memcpy(to, pcm.data(), std::min<size_t>(toBytes, pcm.size()));
  buffer_->Unlock(to, toBytes, nullptr, 0);
  if (toBytes >= length_) return true;
  Unload();
  return false;
}

bool GSoundBuffer::DecodeWhole(GOggFile& file, DWORD length, std::vector<uint8_t>& pcm) {
  // Grows by doubling from one second of audio, so a short decode costs
  // little more than what it gave.
  constexpr DWORD kFirstPiece = 44100 * 4;
  DWORD written = 0;
  while (written < length) {
    const DWORD room = std::min<DWORD>(length - written, std::max<DWORD>(kFirstPiece, written));
    pcm.reserve(written + static_cast<size_t>(room));
    pcm.resize(written + static_cast<size_t>(room));
    DWORD read = 0;
    file.ReadAll(pcm.data() + written, room, &read);
    written += std::min(read, room);
    if (read < room) break;
  }
  pcm.resize(written);
  return written >= length;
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
  void* from;
  void* to;
  DWORD fromBytes, toBytes;
  if (!MakeBuffer() || FAILED(buffer_->Lock(0, length_, &to, &toBytes, nullptr, nullptr, 0))) {
    Unload();
    return false;
  }
  const bool read = SUCCEEDED(same.buffer_->Lock(0, length_, &from, &fromBytes, nullptr, nullptr, 0));
  if (read) {
    std::memcpy(to, from, std::min(toBytes, fromBytes));
    same.buffer_->Unlock(from, fromBytes, nullptr, 0);
  }
  buffer_->Unlock(to, toBytes, nullptr, 0);
  if (read && fromBytes >= length_ && toBytes >= length_) return true;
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
  return read >= length_;
}

void GSoundBuffer::Unload() {
  if (buffer_ != nullptr) buffer_->Release();
  buffer_ = nullptr;
}

bool GSoundBuffer::Reload() {
  if (buffer_ != nullptr) return true;
  const std::string path = path_;
  if (Create(path.c_str()) && SUCCEEDED(SetFrequency(DSBFREQUENCY_ORIGINAL))) return true;
  Unload();
  return false;
}

bool GSoundBuffer::Fill() {
  GOggFile file;
  if (buffer_ == nullptr || FAILED(file.Open(path_.c_str())) || file.GetLength() != length_) return false;
  return Decode(file);
}

HRESULT GSoundBuffer::Play(bool restart) {
  if (buffer_ == nullptr) return CO_E_NOTINITIALIZED;
  DWORD status = 0;
  buffer_->GetStatus(&status);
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
  return buffer_->SetCurrentPosition(0);
}
