// Every build of the colour-and-plane resampling gives the plain build's
// bytes for any source and turn: sources of odd sizes (rows padded to four bytes),
// bytes at the extremes, every fraction the walk lands on, samples inside
// and outside. The sources are blocks of exactly their size, so that the
// sanitizer build catches a read past them.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/anim/GImageTransform.h"
#include "graphics/anim/ResampleKernels.h"
#include "tests/graphics/TestImages.h"

namespace {

using testimg::ImagePtr;

ImagePtr MakeImage(int w, int h) {
  return ImagePtr(GImage::Create(static_cast<int16_t>(w), static_cast<int16_t>(h), 0, 2, nullptr, nullptr));
}

// Bytes that often sit at 0 or 255, where the differences are largest.
void Fill(GImage& image, std::mt19937& rng) {
  auto next = [&] {
    const int kind = static_cast<int>(rng() % 4);
    return static_cast<uint8_t>(kind == 0 ? 0 : kind == 1 ? 255 : rng());
  };
  for (int i = 0; i < image.GetPitch() * image.height; ++i) image.GetPixels()[i] = next();
  for (int i = 0; i < image.width * image.height; ++i) image.GetPlane()[i] = next();
}

std::vector<uint8_t> Resampled(const ResampleKernels& build, const GImage& source, const GImageTransform& t) {
  const int w = t.GetWidth(), h = t.GetHeight();
  ImagePtr out = MakeImage(w, h);
  const ResampleJob job{out->GetPixels(),  out->GetPlane(),    out->GetPitch(),
                        out->width,        source.GetPixels(), source.GetPlane(),
                        source.GetPitch(), source.width,       source.height};
  build.colourPlane(job, walk::Start(t, t.bounds.left, t.bounds.top), w - 1, h - 1);
  std::vector<uint8_t> bytes(out->GetPixels(), out->GetPixels() + out->GetPitch() * h);
  bytes.insert(bytes.end(), out->GetPlane(), out->GetPlane() + w * h);
  return bytes;
}

#if defined(__x86_64__)
TEST(ResampleKernels, TheProcessorGetsItsWidestVectorBuild) {
  ASSERT_NE(ResampleSsse3Kernels(), nullptr);
  const ResampleKernels* widest =
      ResampleAvx2Kernels() != nullptr ? ResampleAvx2Kernels() : ResampleSsse3Kernels();
  EXPECT_EQ(ResampleVectorKernels(), widest);
  EXPECT_EQ(&ResampleBestKernels(), widest);
}
#endif

TEST(ResampleKernels, EveryBuildResamplesAnyTurnAlike) {
  std::vector<const ResampleKernels*> builds;
  for (const ResampleKernels* build : {ResampleSsse3Kernels(), ResampleAvx2Kernels()}) {
    if (build != nullptr) builds.push_back(build);
  }
  if (builds.empty()) GTEST_SKIP() << "no vector build here";
  std::mt19937 rng(9);
  const int sizes[][2] = {{2, 2}, {3, 5}, {7, 7}, {13, 9}, {32, 32}, {41, 26}};
  // Small and large scales land on most of the 256 fractions.
  const float turns[][2] = {{0, 1},      {0, 0.37f}, {1, 1},    {45, 0.6f}, {90, 2.5f},   {181, 1.3f},
                            {299, 0.2f}, {359, 1},   {7, 7.3f}, {0, 9.7f},  {263, 0.13f}, {33, 3.3f}};
  for (const auto& size : sizes) {
    ImagePtr source = MakeImage(size[0], size[1]);
    Fill(*source, rng);
    for (const auto& turn : turns) {
      GImageTransform t;
      ASSERT_EQ(RotateScaleTransform(t, size[0], size[1], turn[0], turn[1], 1, 1, nullptr), 1);
      const std::vector<uint8_t> plain = Resampled(kResamplePlainKernels, *source, t);
      for (const ResampleKernels* build : builds) {
        EXPECT_EQ(Resampled(*build, *source, t), plain)
            << build->name << ": " << size[0] << "x" << size[1] << " turned " << turn[0] << " at " << turn[1];
      }
    }
  }
}

}  // namespace
