/*
 * Keeps one decoding state that successive reads advance; after a failed Open there is none, and
 * Read yields zero bytes.
 */
#include "platform/sound/GOggStream.h"

HRESULT GOggStream::Open(const char* path) {
  if (path == nullptr) return E_INVALIDARG;
  Close();
  state_ = OpenOggVorbis(path, &format_, nullptr);
  return state_ ? S_OK : E_INVALIDARG;
}

HRESULT GOggStream::Read(uint8_t* buffer, DWORD size, DWORD* written) {
  *written = state_ ? DecodeOggVorbis(state_.get(), buffer, size) : 0;
  return S_OK;
}
