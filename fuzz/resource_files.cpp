// A resource file "Data0.dat" as a user could change it, tried by the three
// resource loaders in the callers' order and read through the resource
// stream: each must refuse or load it without touching memory that is not
// its own. The seeds were made with qres, one file of each form it writes.

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/GResourceStream.h"
#include "graphics/store/ResourceImageLoaders.h"
#include "graphics/surface/GImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteFile("Data0.dat", data, size);
  const std::string folder = fuzz::Folder().string();
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(2));
  int32_t slot = -1;
  LoadTgaImage(0, &slot, store.get(), folder.c_str());
  LoadJpmImage(0, &(slot = -1), store.get(), folder.c_str(), 219);
  LoadJpegImage(0, &(slot = 0x8000), store.get(), folder.c_str());

  std::unique_ptr<GResourceStream> stream(GResourceStream::Create(1));
  if (stream->Open(0, folder.c_str())) {
    uint8_t buffer[97];
    int32_t end = 0;
    while (!end && stream->Read(buffer, sizeof buffer, &end) > 0) {
    }
  }
  return 0;
}
