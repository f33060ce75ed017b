#include "platform/sound/GOggFile.h"

#include <algorithm>

HRESULT GOggFile::Open(const char* path) {
  if (path == nullptr) return E_INVALIDARG;
  Close();
  format_ = std::make_unique<WAVEFORMATEX>();
  int64_t samples = 0;
  state_ = OpenOggVorbis(path, format_.get(), &samples);
  if (!state_ || samples < 0) {
    state_.reset();
    format_.reset();
    return E_INVALIDARG;
  }
  // A longer file is told as the longest sound one buffer holds: its user
  // cuts it there or sooner, and the claim itself is never allocated.
  const int64_t most = DSBSIZE_MAX / format_->nBlockAlign;
  length_ = static_cast<DWORD>(std::min(samples, most)) * format_->nBlockAlign;
  return S_OK;
}

HRESULT GOggFile::ReadAll(uint8_t* buffer, DWORD size, DWORD* read) {
  *read = state_ ? DecodeOggVorbis(state_.get(), buffer, size) : 0;
  return S_OK;
}

void GOggFile::Close() {
  state_.reset();
  length_ = 0;
}
