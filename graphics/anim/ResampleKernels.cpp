// The plain build of the resampling: one channel after another.
#include "graphics/anim/ResampleKernels.h"

namespace {

void PutColour(uint8_t* pixel, int blue, int green, int red) {
  pixel[0] = static_cast<uint8_t>(blue);
  pixel[1] = static_cast<uint8_t>(green);
  pixel[2] = static_cast<uint8_t>(red);
}

void ColourPlane(const ResampleJob& job, const walk::Steps& steps, int cols, int rows) {
  walk::Run(
      steps, cols, rows, job.inWidth, job.inHeight,
      [&](int col, int row, const walk::Sample& s) {
        PutColour(job.out + row * job.outPitch + col * 3, walk::SampleColour(job.in, job.inPitch, s, 0),
                  walk::SampleColour(job.in, job.inPitch, s, 1),
                  walk::SampleColour(job.in, job.inPitch, s, 2));
        job.outPlane[row * job.outWidth + col] =
            static_cast<uint8_t>(walk::SamplePlane(job.inPlane, job.inWidth, s));
      },
      [&](int col, int row) {
        PutColour(job.out + row * job.outPitch + col * 3, 255, 255, 255);
        job.outPlane[row * job.outWidth + col] = 255;
      });
}

const ResampleKernels& PickKernels() {
  const ResampleKernels* vector = ResampleVectorKernels();
  return vector != nullptr ? *vector : kResamplePlainKernels;
}

}  // namespace

const ResampleKernels kResamplePlainKernels = {ColourPlane, "plain"};

const ResampleKernels& ResampleBestKernels() {
  static const ResampleKernels& best = PickKernels();
  return best;
}

namespace {
// Makes the choice while the program loads rather than in the first resampling.
[[maybe_unused]] const ResampleKernels& kChosenAtLoad = ResampleBestKernels();
}  // namespace
