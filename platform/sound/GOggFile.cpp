#include "platform/sound/GOggFile.h"

HRESULT GOggFile::Open(const char* path) {
  if (path == nullptr) return E_INVALIDARG;
  Close();
  format_ = std::make_unique<WAVEFORMATEX>();
  int64_t samples = 0;
  state_ = OpenOggVorbis(path, format_.get(), &samples);
  // A length beyond one buffer's reach comes from a damaged file: refused
  // rather than allocated.
  if (!state_ || samples < 0 || samples > DSBSIZE_MAX / format_->nBlockAlign) {
    state_.reset();
    format_.reset();
    return E_INVALIDARG;
  }
  length_ = static_cast<DWORD>(samples) * format_->nBlockAlign;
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
