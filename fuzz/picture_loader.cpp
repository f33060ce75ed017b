// Any file a user might pick as a picture, loaded as the profile editor
// loads it (fitted into 110 x 110) by both loaders: each must refuse it or
// give a slot with a whole image, without touching memory not its own.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "graphics/jpeg/GJpegDecoderHolder.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/GMemoryStream.h"
#include "graphics/store/GPictureLoader.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"

namespace {

// The loaders read files by path: every input goes through one file.
class InputFile {
 public:
  InputFile()
      : path_(std::filesystem::temp_directory_path() /
              ("quorvel-fuzz-picture-" + std::to_string(std::random_device()()))) {
    setenv("QUORVEL_HEADLESS", "1", 1);  // alerts are recorded, never shown
  }
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  std::string Write(const uint8_t* data, size_t size) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
    return path_.string();
  }

 private:
  std::filesystem::path path_;
};

// Huge declared JPEG sizes decode slowly from little data; such inputs are
// skipped so the fuzzer keeps its pace.
bool DeclaresHugeJpeg(const uint8_t* data, size_t size) {
  GMemoryStream stream;
  stream.SetBuffer(static_cast<uint32_t>(size), data);
  GJpegDecoderHolder decoder;
  return decoder.Begin(&stream) == 0 && int64_t{decoder.GetWidth()} * decoder.GetHeight() > (1 << 20);
}

void Check(const GBitmapStore& store, int slot) {
  if (slot < 0) return;
  const GImage* image = store.GetImage(store.GetFixedCount() + slot);
  if (image == nullptr || image->type != 0 || image->width < 1 || image->height < 1) std::abort();
  // Every pixel is read, so an image smaller than it claims shows up.
  volatile uint8_t sink = 0;
  for (int i = 0; i < image->width * image->height * 3; ++i) sink = sink + image->GetPixels()[i];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InputFile file;
  if (DeclaresHugeJpeg(data, size)) return 0;
  const std::string path = file.Write(data, size);
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  for (bool jpeg : {true, false}) {
    std::unique_ptr<GPictureLoader> loader(GPictureLoader::Create());
    const int slot = jpeg ? loader->LoadJpeg(path.c_str(), store.get(), -1, 110, 110, 0)
                          : loader->LoadBmp(path.c_str(), store.get(), -1, 110, 110, 0);
    Check(*store, slot);
  }
  w32test::ResetMessageBoxes();
  return 0;
}
