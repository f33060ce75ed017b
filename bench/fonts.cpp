// Text as the GUI makes it each time a caption changes: a bitmap text of
// 200 characters over several lines laid out again, and a line of TrueType
// text measured and rendered into a new image.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "graphics/font/GBmpFont.h"
#include "graphics/font/GBmpTextSprite.h"
#include "graphics/font/GCharMap.h"
#include "graphics/font/GTtfFont.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"

namespace {

// A strip of the 95 default glyphs, 5 to 12 pixels wide and 16 high, each
// followed by a black marker in row 1.
std::unique_ptr<GImage> MakeStrip() {
  std::vector<int> widths;
  int total = 0;
  for (int g = 0; g < 95; ++g) {
    widths.push_back(5 + g % 8);
    total += widths.back() + 1;
  }
  std::unique_ptr<GImage> strip(GImage::Create(static_cast<int16_t>(total), 17, 0, 2, nullptr, nullptr));
  uint8_t* pixels = strip->GetPixels();
  for (int i = 0; i < total * 17 * 3; ++i) pixels[i] = 200;
  int x = -1;
  for (int w : widths) {
    x += w + 1;
    for (int b = 0; b < 3; ++b) pixels[(total + x) * 3 + b] = 0;
  }
  return strip;
}

void BM_BitmapTextLayout(benchmark::State& state) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(200));
  std::unique_ptr<GImage> strip = MakeStrip();
  GCharMap map;
  std::unique_ptr<GBmpFont> font(GBmpFont::Create(strip.get(), store.get(), &map, 0));
  std::unique_ptr<GBmpTextSprite> text(GBmpTextSprite::Create(font.get(), 200));
  GBmpTextFormat format;
  format.alignment = 1;
  text->SetFormat(format);
  const GWideString caption(
      "Shoot the bubbles up into the field.\\nThree or more of one colour burst, and every bubble that "
      "no longer hangs from the top drops.\\nClear the field before it reaches the bottom row to win.");
  for (auto _ : state) {
    text->SetText(caption);
    benchmark::DoNotOptimize(text->GetWidth());
  }
}
BENCHMARK(BM_BitmapTextLayout);

void BM_TrueTypeLine(benchmark::State& state) {
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  GTtfFont font(store.get());
  if (!font.LoadFace("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0)) {
    state.SkipWithError("DejaVu Sans is missing");
    return;
  }
  const GWideString line("Player one: 12500 points");
  for (auto _ : state) {
    const int16_t index = font.RenderText(line, nullptr, 18, 0xFFFFFF, 0, 0);
    store->FreeSlot(index - store->GetFixedCount());
  }
}
BENCHMARK(BM_TrueTypeLine);

}  // namespace

BENCHMARK_MAIN();
