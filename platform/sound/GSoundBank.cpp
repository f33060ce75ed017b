#include "platform/sound/GSoundBank.h"

#include <cstdio>

#include "platform/sound/SoundVolume.h"

GSoundBank::GSoundBank(IDirectSound* device, HWND, const char* folder)
    : device_(device), master_(kFullVolume) {
  std::snprintf(folder_, sizeof folder_, "%s", folder != nullptr ? folder : "SOUNDS\\");
  entries_.reserve(kMaxEffects);
}

void GSoundBank::LoadEffects(int count) {
  entries_.clear();
  for (int id = 0; id < count; ++id) {
    char path[1024];
    int length = std::snprintf(path, sizeof path, "%s%d.ogg", folder_, id);
    if (length > 0 && static_cast<size_t>(length) < sizeof path) AddEffect(id, path);
  }
}

int GSoundBank::AddEffect(int id, const char* path) {
  if (id < 0) return 0;
  RemoveEffect(id);
  if (static_cast<int>(entries_.size()) >= kMaxEffects) return 0;
  auto buffer = std::make_unique<GSoundBuffer>(device_);
  // Several effects of one event often share a file: it is decoded once,
  // and its samples are held once.
  GSoundBuffer* same = WithFile(path, entries_.size());
  if (!(same != nullptr ? buffer->CreateLike(*same) : buffer->Create(path))) return 0;
  buffer->SetFrequency(DSBFREQUENCY_ORIGINAL);
  // A disabled bank plays nothing, so it holds no sound until enabled.
  if (!enabled_) buffer->Unload();
  entries_.push_back(Entry{id, 0, kFullVolume, std::move(buffer)});
  return 1;
}

void GSoundBank::RemoveEffect(int id) {
  int index = Find(id);
  if (index < 0) return;
  entries_[index] = std::move(entries_.back());
  entries_.pop_back();
}

GSoundBuffer* GSoundBank::WithFile(const std::string& path, size_t before) const {
  for (size_t i = 0; i < before; ++i)
    if (entries_[i].buffer->Path() == path) return entries_[i].buffer.get();
  return nullptr;
}

int GSoundBank::Find(int id) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].id == id) return static_cast<int>(i);
  return -1;
}

void GSoundBank::ApplyVolume(Entry& entry) const {
  entry.buffer->SetVolume(master_ * entry.volume / kFullVolume);
}

void GSoundBank::Play(int id, bool restart) {
  int index = Find(id);
  if (!enabled_ || index < 0 || device_ == nullptr) return;
  Entry& entry = entries_[index];
  ApplyVolume(entry);
  entry.buffer->SetPan(entry.pan);
  entry.buffer->Play(restart);
}

void GSoundBank::Stop(int id) {
  if (device_ == nullptr) return;
  if (id >= 0) {
    int index = Find(id);
    if (index >= 0) entries_[index].buffer->Stop();
    return;
  }
  for (Entry& entry : entries_)
    if (entry.buffer->IsPlaying()) entry.buffer->Stop();
}

// The decoded effects are held only while the bank is enabled: a game with
// its sound off keeps no sound in memory. Enabling decodes them again; an
// effect whose file no longer loads stays silent.
void GSoundBank::Enable(bool on) {
  enabled_ = on;
  if (!on) Stop(-1);
  for (size_t i = 0; i < entries_.size(); ++i) {
    GSoundBuffer& buffer = *entries_[i].buffer;
    if (!on) {
      buffer.Unload();
      continue;
    }
    GSoundBuffer* same = WithFile(buffer.Path(), i);
    if (same != nullptr && same->IsLoaded() && !buffer.IsLoaded() && buffer.CreateLike(*same))
      buffer.SetFrequency(DSBFREQUENCY_ORIGINAL);
    else
      buffer.Reload();
  }
}

void GSoundBank::SetEffectVolume(int id, int volume) {
  int index = Find(id);
  if (volume < 0 || volume > kFullVolume || index < 0) return;
  entries_[index].volume = volume;
  ApplyVolume(entries_[index]);
}

bool GSoundBank::IsPlaying(int id) const {
  int index = Find(id);
  if (index >= 0) return entries_[index].buffer->IsPlaying();
  for (const Entry& entry : entries_)
    if (entry.buffer->IsPlaying()) return true;
  return false;
}
