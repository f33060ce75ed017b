// A sound effect made from any bytes: GSoundBuffer::Create either refuses the
// file or holds exactly the length the file claims (up to the cap,
// GSoundBuffer::kMostBytes), decoded, and a copy shares those samples. Each
// input may raise the process's peak memory by at most twice the cap: the
// samples, held once, and the decoder's own state (so a buffer beyond the
// cap, a decoded copy held beside the buffer or a copy of its samples fails
// the input even where libFuzzer's own -rss_limit_mb would not catch it); run
// it with -malloc_limit_mb=21 (twice the cap, rounded up) as well, so one
// large allocation is reported where it is made.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "host/sound/w32dsound.h"
#include "host/test/w32test_audio.h"
#include "platform/sound/GSoundBuffer.h"
#include "tests/PeakMemory.h"

namespace {

constexpr int64_t kMostGrowth = 2 * int64_t{GSoundBuffer::kMostBytes};

IDirectSound* Device() {
  static IDirectSound* device = [] {
    w32test::SetAudioManualMode(true);  // no audio device is opened
    IDirectSound* made = nullptr;
    if (DirectSoundCreate(nullptr, &made, nullptr) != DS_OK) std::abort();
    return made;
  }();
  return device;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IDirectSound* device = Device();
  fuzz::WriteFile("effect.ogg", data, size);
  const std::string path = (fuzz::Folder() / "effect.ogg").string();
  const bool measured = quorvel_test::ResetPeakMemory();
  const int64_t before = quorvel_test::PeakMemory();
  {
    GSoundBuffer buffer(device);
    if (buffer.Create(path.c_str())) {
      if (!buffer.IsLoaded() || buffer.Play(false) != DS_OK) std::abort();
      // A copy holds the same sound without reading the file again.
      GSoundBuffer copy(device);
      if (!copy.CreateLike(buffer) || !copy.IsLoaded()) std::abort();
    } else if (buffer.IsLoaded()) {
      std::abort();  // a refused effect keeps no buffer
    }
  }
  if (measured && before > 0 && quorvel_test::PeakMemory() - before > kMostGrowth) {
    std::fprintf(stderr, "an effect of %zu bytes raised the peak memory by %lld bytes\n", size,
                 static_cast<long long>(quorvel_test::PeakMemory() - before));
    std::abort();
  }
  return 0;
}

// libvorbisfile 1.3.7 loses its list of stream serial numbers, and on some
// damaged chains the stream headers it had read, when it refuses a file; the
// caller has no way to free them. (libvorbis made the headers, and the fast
// unwinder often stops in it before reaching libvorbisfile.)
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libvorbisfile.so\nleak:libvorbis.so\n";
}
