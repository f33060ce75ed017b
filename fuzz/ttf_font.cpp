// A TrueType font file as a skin could name it (the "Fontname" of a
// TrueType look): opened by the text renderer, then texts measured and
// rendered at several sizes and styles, both into new images of the store
// and into a given image, where every glyph must stay inside. The seeds are
// the data set's faces cut down to a few glyphs.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzFolder.h"
#include "graphics/font/GTtfFont.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"

namespace {

constexpr int16_t kSizes[] = {1, 9, 16, 72};
constexpr int kTargetWidth = 64, kTargetHeight = 24;

// Every pixel and plane byte of the image is read, so one shorter than it
// claims shows up.
void ReadWhole(const GImage* image) {
  if (image == nullptr || image->width < 0 || image->height < 0) std::abort();
  const size_t pixels = static_cast<size_t>(image->width) * image->height;
  volatile uint32_t sink = 0;
  for (size_t i = 0; i < pixels && image->GetPlane() != nullptr; ++i)
    sink = sink + image->GetPlane()[i] + image->GetPixels()[i * 3 + 2];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  fuzz::WriteFile("face.ttf", data, size);
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(8));
  const int target = store->PutImage(kTargetWidth, kTargetHeight, 0, 2, nullptr, nullptr, -1);
  GImage* drawn = store->GetImage(store->GetFixedCount() + target);
  GTtfFont font(store.get());
  const std::string path = (fuzz::Folder() / "face.ttf").string();
  for (int index : {0, 1}) {
    if (font.LoadFace(path.c_str(), index) == 0) continue;
    const GWideString text(u"Ab? \u00c0\u0416\u20ac\ufb01e\u0301\uffff\t0");
    for (int16_t points : kSizes) {
      int16_t width = 0, height = 0;
      font.MeasureText(text, points, &width, &height);
      GTtfTextStyle style;
      style.flags = static_cast<uint8_t>(points % 4);
      const int16_t made = font.RenderTextStyled(text, nullptr, style, points, 0x00FF8040, 0, 0);
      if (made >= 0) {
        ReadWhole(store->GetImage(made));
        store->FreeSlot(made - store->GetFixedCount());
      }
      font.RenderText(text, drawn, points, 0x000000FF, -3, points % 7 - 2);
      ReadWhole(drawn);
    }
  }
  return 0;
}
