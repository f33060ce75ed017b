/*
 * Forwards decoding calls to a decoder that is made with the holder and deleted with it.
 */
#include "graphics/jpeg/GJpegDecoderHolder.h"

GJpegDecoderHolder::GJpegDecoderHolder() : decoder_(JpegDecoder::Create()) {}

GJpegDecoderHolder::~GJpegDecoderHolder() {
  delete decoder_;
  decoder_ = nullptr;
}

int GJpegDecoderHolder::Begin(GInputStream* stream) { return decoder_ ? decoder_->Begin(stream) : -1; }

int GJpegDecoderHolder::NextScanline(const uint8_t** line, uint32_t* size) {
  return decoder_ ? decoder_->NextScanline(line, size) : -1;
}

int GJpegDecoderHolder::GetWidth() const { return decoder_ ? decoder_->GetWidth() : 0; }

int GJpegDecoderHolder::GetHeight() const { return decoder_ ? decoder_->GetHeight() : 0; }

// Create gives null only when its allocation fails, so a missing decoder is reported as out of
// memory.
int GJpegDecoderHolder::GetError() const { return decoder_ ? decoder_->GetError() : kJpegOutOfMemory; }
