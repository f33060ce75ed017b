#pragma once
// Encodes PCM as an Ogg Vorbis file with libvorbisenc. The output depends
// only on the samples, the quality and the serial number (no time stamps,
// no random serial), so a data build makes the same bytes every time.

#include <string>
#include <vector>

// `samples` holds frames x `channels` interleaved values in -1..1 (values
// beyond are clipped). `quality` is libvorbisenc's VBR quality, -0.1 to 1.
// Returns the file's bytes, empty when the encoder refuses the settings.
std::string EncodeOggVorbis(const std::vector<float>& samples, int channels, int rate, float quality,
                            int serial);

// Encodes and writes the file; false with `error` set when it cannot.
bool WriteOggVorbis(const std::string& path, const std::vector<float>& samples, int channels, int rate,
                    float quality, int serial, std::string* error);

// The encoder options the sound tools take before their file names:
// "--quality Q" (-0.1 to 1) and "--serial N". Returns the index of the first
// other argument, or -1 when an option is unknown or malformed.
int ParseEncoderOptions(int argc, char** argv, float* quality, int* serial);
