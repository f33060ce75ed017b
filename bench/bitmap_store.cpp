// Start-up of the bitmap store: a folder of 300 images as the game ships
// them, mostly JPEG-compressed pictures of 48x48 to 160x120 and some with
// planes, loaded with the game's 5000 slots and load count 3600. A second
// case reloads a 100-image range, as a skin change does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "graphics/store/GBitmapStore.h"
#include "tools/lib/PackWriter.h"

namespace {

// A picture with smooth shapes and some noise, so that JPEG has work to do.
RgbaImage MakePicture(int width, int height, std::mt19937& rng) {
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * height * 4);
  const int phase = static_cast<int>(rng() % 64);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.At(x, y);
      p[0] = static_cast<uint8_t>((x * 3 + phase) ^ (y * 2));
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = static_cast<uint8_t>((x + y + phase) * 2 + rng() % 16);
      p[3] = static_cast<uint8_t>(
          (x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) < width * height / 5 ? 255
                                                                                                       : 0);
    }
  return image;
}

struct Folder {
  std::filesystem::path path = std::filesystem::temp_directory_path() / "quorvel-bench-store";
  Folder() {
    std::filesystem::create_directories(path);
    std::mt19937 rng(3);
    PackWriter writer;
    std::string error;
    constexpr int kSides[][2] = {{48, 48}, {64, 64}, {96, 64}, {128, 96}, {160, 120}};
    for (int i = 0; i < 300; ++i) {
      const auto& side = kSides[i % 5];
      // Every fifth picture keeps its planes uncompressed; the rest are JPEG,
      // half of them with a plane.
      const int type = i % 5 == 4 ? 2 : i % 2 == 0 ? 22 : 23;
      writer.Add("image" + std::to_string(i), type, MakePicture(side[0], side[1], rng), 0, 85, &error);
    }
    writer.Write(path.string(), 4 << 20);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

const Folder& TheFolder() {
  static const Folder folder;
  return folder;
}

void BM_StartUpLoad(benchmark::State& state) {
  const std::string folder = TheFolder().path.string();
  for (auto _ : state) {
    std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(folder.c_str(), 5000, 3600));
    benchmark::DoNotOptimize(store.get());
  }
}
BENCHMARK(BM_StartUpLoad)->Unit(benchmark::kMillisecond);

void BM_ReloadRange(benchmark::State& state) {
  const std::string folder = TheFolder().path.string();
  std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(folder.c_str(), 5000, 3600));
  for (auto _ : state) benchmark::DoNotOptimize(store->ReloadRange(folder.c_str(), 2000, 2100));
}
BENCHMARK(BM_ReloadRange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
