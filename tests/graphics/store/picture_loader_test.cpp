// The picture loader on JPEG files made with the reference library and BMP
// files written byte by byte: sizes, pixels, rescaling, and the files it
// must refuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/store/GBitmapStore.h"
#include "graphics/store/GPictureLoader.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"
#include "tests/TempFolder.h"
#include "tests/graphics/support/JpegReference.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits of v, low byte first as BMP headers need. Both bytes must already exist
// in b, since nothing here grows it.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v), b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Low byte first, so a colour 0x00RRGGBB lands as blue, green, red, zero, the order of a BMP
// colour table entry.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP file. Rows are given top row first as the bytes of their pixels;
// the writer pads them, stores them bottom-up (or top-down) and fills the
// headers.
struct Bmp {
  // Sets the header's size and depth but adds no rows; the caller has to supply them before Write.
  Bmp(int w, int h, int bitCount = 24) : width(w), height(h), bits(bitCount) {}

  int width, height, bits;
  std::vector<Bytes> rows;        // top first, unpadded
  std::vector<uint32_t> colours;  // the colour table, 0x00RRGGBB
  uint32_t clrUsed = 0;           // as written in the header
  uint32_t compression = 0;
  uint32_t infoSize = 40;
  int gap = 0;  // bytes between the colour table and the rows
  bool topDown = false;

  // The file's length follows from rows.size(), not from height, so the header can be made to
  // disagree with the data. Bytes not set here stay zero: row padding, the gap and whatever a
  // longer info header adds.
  Bytes Write() const {
    // Rounds the row up to a multiple of four bytes: 3 pixels at 24 bits take 9 bytes and are
    // stored in 12, 3 pixels at 8 bits take 3 and are stored in 4.
    const int stride = (width * bits / 8 + 3) & ~3;
    // With a 40-byte info header the table starts at 54; 16 colours and no gap then put the rows
    // at 54 + 64 = 118.
    const size_t tableAt = 14 + infoSize, dataAt = tableAt + colours.size() * 4 + gap;
    Bytes b(dataAt + static_cast<size_t>(stride) * rows.size(), 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(dataAt));
    Put32(b, 14, infoSize);
    Put32(b, 18, static_cast<uint32_t>(width));
    // A negative height is how a BMP says that its first stored row is the top one.
    Put32(b, 22, static_cast<uint32_t>(topDown ? -height : height));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<uint32_t>(bits));
    Put32(b, 30, compression);
    Put32(b, 46, clrUsed);
    for (size_t i = 0; i < colours.size(); ++i) Put32(b, tableAt + 4 * i, colours[i]);
    for (size_t r = 0; r < rows.size(); ++r) {
      // Bottom-up, row 0 of three goes to place 2 and row 2 to place 0.
      const size_t stored = topDown ? r : rows.size() - 1 - r;
      std::copy(rows[r].begin(), rows[r].end(), b.begin() + static_cast<long>(dataAt + stored * stride));
    }
    return b;
  }
};

// A 24-bit picture whose pixel (x, y) is Colour(x, y).
uint32_t Colour(int x, int y) {
  // Blue and green change with the position and red stays 0x80, so a shifted, mirrored or
  // channel-swapped picture shows. Pixel (1, 2) has blue 37 + 22 = 59 and green 2, which gives
  // 0x80023B.
  return static_cast<uint32_t>((x * 37 + y * 11) & 255) | ((x * y) & 255) << 8 | 0x80 << 16;
}

Bmp Bmp24(int w, int h) {
  Bmp bmp(w, h);
  for (int y = 0; y < h; ++y) {
    Bytes row;
    for (int x = 0; x < w; ++x) {
      const uint32_t c = Colour(x, y);
      // Blue goes first, then green and red, as 24-bit BMP rows hold them.
      row.insert(row.end(),
                 {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16)});
    }
    bmp.rows.push_back(row);
  }
  return bmp;
}

Bytes Jpeg(int w, int h, bool progressive = false) {
  jpeg_reference::EncodeOptions options;
  options.progressive = progressive;
  return jpeg_reference::Encode(jpeg_reference::MakePicture(w, h, 3), options);
}

// Gives 0x00RRGGBB, directly comparable with Colour. It reads three bytes a pixel, so it suits
// 24-bit images alone, and it steps by the pitch because a row may be longer than its pixels.
uint32_t PixelOf(const GImage& image, int x, int y) {
  const uint8_t* p = image.GetPixels() + y * image.GetPitch() + x * 3;
  return p[0] | p[1] << 8 | p[2] << 16;
}

// Each test starts with its own folder, four empty slots and no recorded message boxes, so slot
// numbers and Alerts depend on that test alone.
class PictureLoaderTest : public ::testing::Test {
 protected:
  PictureLoaderTest() { w32test::ResetMessageBoxes(); }

  std::string Write(const std::string& name, const Bytes& bytes) {
    folder.Write(name, std::string(bytes.begin(), bytes.end()));
    return (folder.path() / name).string();
  }

  // Loads through a new loader, as the profile editor does.
  int Load(const std::string& path, bool jpeg, int slot = -1, int w = 110, int h = 110, int exact = 0) {
    // The loader is gone when this returns, so a test that needs its state after the load, such as
    // WrongJpegFormat, must create one itself.
    std::unique_ptr<GPictureLoader> loader(GPictureLoader::Create());
    return jpeg ? loader->LoadJpeg(path.c_str(), store.get(), slot, w, h, exact)
                : loader->LoadBmp(path.c_str(), store.get(), slot, w, h, exact);
  }

  const GImage* Slot(int slot) const { return store->GetSlots()->GetImage(slot); }
  // Looks at kSlots slots, so a test that replaces the store has to give it four slots again for
  // the count to hold.
  int Filled() const {
    int n = 0;
    for (int i = 0; i < kSlots; ++i) n += Slot(i) != nullptr;
    return n;
  }
  std::vector<std::string> Alerts() const {
    std::vector<std::string> texts;
    for (const auto& box : w32test::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  quorvel_test::TempFolder folder;
  static constexpr int kSlots = 4;
  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(kSlots)};
};

// The longer side fills the box and the other is scaled with the fraction dropped: 300 x 100 gives
// 100 * 110 / 300 = 36. Smaller pictures grow, 50 x 40 to 110 x 88. A result never falls to 0:
// 5000 x 1 keeps a height of 1, and a width of 0 gives the 2 that a width of 1 would, 110 / 50.
TEST(PictureLoader, FitSize) {
  const struct {
    int pw, ph, bw, bh, w, h;
  } cases[] = {{200, 120, 110, 110, 110, 66}, {50, 40, 110, 110, 110, 88},   {330, 330, 110, 110, 110, 110},
               {300, 100, 110, 110, 110, 36}, {120, 200, 110, 110, 66, 110}, {0, 50, 110, 110, 2, 110},
               {5000, 1, 110, 110, 110, 1}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    GPictureLoader::FitSize(&w, &h, c.pw, c.ph, c.bw, c.bh);
    EXPECT_EQ(w, c.w) << c.pw << "x" << c.ph;
    EXPECT_EQ(h, c.h) << c.pw << "x" << c.ph;
  }
}

// A picture of the target size is kept in the slot it was decoded into; any
// other is copied at the fitted (or exact) size into another slot and the
// decoded one is emptied.
TEST_F(PictureLoaderTest, SizesAndSlots) {
  // Slot 1 marks a rescaled picture, as decoding took slot 0 first. 110 x 40 already touches the
  // box's width, so its fitted size is its own and it stays in slot 0.
  const struct {
    int w, h, exact;
    int resultW, resultH, resultSlot;
  } cases[] = {{110, 110, 0, 110, 110, 0}, {200, 120, 0, 110, 66, 1},  {200, 120, 1, 110, 110, 1},
               {50, 40, 0, 110, 88, 1},    {330, 330, 0, 110, 110, 1}, {110, 40, 0, 110, 40, 0}};
  for (bool jpeg : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << (jpeg ? "JPEG " : "BMP ") << c.w << "x" << c.h << " exact " << c.exact);
      // An empty store for each case makes 0 the first free slot again; pictures left from earlier
      // cases would shift the expected numbers.
      store.reset(GBitmapStore::CreateEmpty(4));
      const std::string path =
          jpeg ? Write("p.jpg", Jpeg(c.w, c.h)) : Write("p.bmp", Bmp24(c.w, c.h).Write());
      const int slot = Load(path, jpeg, -1, 110, 110, c.exact);
      ASSERT_EQ(slot, c.resultSlot);
      EXPECT_EQ(Slot(slot)->width, c.resultW);
      EXPECT_EQ(Slot(slot)->height, c.resultH);
      EXPECT_EQ(Slot(slot)->type, 0);
      // Fails if the decoded original were left behind beside its rescaled copy.
      EXPECT_EQ(Filled(), 1);
    }
  }
  EXPECT_TRUE(Alerts().empty());
}

// The picture has exactly the target size, so no rescaling comes between the decoder and the
// comparison.
TEST_F(PictureLoaderTest, JpegPixelsMatchTheReferenceDecoder) {
  const Bytes file = Jpeg(110, 110);
  const jpeg_reference::Picture reference = jpeg_reference::Decode(file);
  ASSERT_EQ(Load(Write("photo.JPG", file), true), 0);
  const GImage& image = *Slot(0);
  int worst = 0;
  for (int y = 0; y < 110; ++y) {
    for (int x = 0; x < 110; ++x) {
      const uint8_t* rgb = &reference.samples[(static_cast<size_t>(y) * 110 + x) * 3];
      const uint32_t got = PixelOf(image, x, y);
      // The reference holds red first while PixelOf has red in the top byte, so c = 0 shifts by
      // 16, c = 1 by 8 and c = 2 by 0.
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(static_cast<int>((got >> (16 - 8 * c)) & 255) - rgb[c]));
    }
  }
  EXPECT_EQ(worst, 0);
}

// Halving 220 x 220 to 110 x 110 takes every second pixel unfiltered.
TEST_F(PictureLoaderTest, ReductionTakesEverySecondPixel) {
  // The result is in slot 1 because the 220 x 220 original was decoded into slot 0. Pixel (109,
  // 109) must come from (218, 218); neighbours in a row differ by 37 in blue, so averaging or an
  // offset of one would show.
  ASSERT_EQ(Load(Write("big.bmp", Bmp24(220, 220).Write()), false), 1);
  const GImage& image = *Slot(1);
  for (int y = 0; y < 110; ++y) {
    for (int x = 0; x < 110; ++x) ASSERT_EQ(PixelOf(image, x, y), Colour(2 * x, 2 * y)) << x << "," << y;
  }
}

TEST_F(PictureLoaderTest, BmpForms) {
  // 8 bits through a colour table of 16 (an index past it is black) or 256.
  Bmp small(3, 2, 8);
  small.rows = {{0, 15, 16}, {1, 2, 3}};
  // Grey steps of 16, so index 15 reads 0xF0F0F0. Index 16 in the first row is the one past the
  // table.
  for (uint32_t i = 0; i < 16; ++i) small.colours.push_back(i * 0x101010);
  small.clrUsed = 16;
  Bmp full = small;
  // A count of 0 in an 8-bit file stands for the full 256 colours.
  full.clrUsed = 0;
  full.colours.clear();
  // Green carries the index and blue is 1, so even entry 0 differs from the black of a missing
  // colour: index 16 reads 0x001001.
  for (uint32_t i = 0; i < 256; ++i) full.colours.push_back(i << 8 | 0x000001);
  // 16 bits of 5-5-5.
  Bmp five(2, 2, 16);
  // Low byte first these are 0x7FFF, 0x001F, 0x03E0 and 0x7C00: white, blue, green and red. A full
  // 5-bit channel of 31 must widen to 255, not to 248.
  five.rows = {{0xFF, 0x7F, 0x1F, 0x00}, {0xE0, 0x03, 0x00, 0x7C}};
  // 24 bits three pixels wide: rows of 12 bytes for 9; top-down; with the
  // rows apart from the headers; after a longer info header.
  Bmp narrow = Bmp24(3, 4);
  Bmp topDown = Bmp24(5, 3);
  topDown.topDown = true;
  Bmp gap = Bmp24(4, 4);
  gap.gap = 37;
  Bmp v5 = Bmp24(6, 2);
  v5.infoSize = 124;
  auto colourGrid = [](int w, int h) {
    std::vector<std::vector<uint32_t>> grid(h, std::vector<uint32_t>(w));
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) grid[y][x] = Colour(x, y);
    }
    return grid;
  };
  const struct {
    const char* name;
    Bmp bmp;
    std::vector<std::vector<uint32_t>> want;
  } cases[] = {
      {"8-bit, 16 colours", small, {{0x000000, 0xF0F0F0, 0x000000}, {0x101010, 0x202020, 0x303030}}},
      {"8-bit, 256 colours", full, {{0x000001, 0x000F01, 0x001001}, {0x000101, 0x000201, 0x000301}}},
      {"16-bit", five, {{0xFFFFFF, 0x0000FF}, {0x00FF00, 0xFF0000}}},
      {"24-bit, padded rows", narrow, colourGrid(3, 4)},
      {"24-bit, top-down", topDown, colourGrid(5, 3)},
      {"24-bit, rows at their offset", gap, colourGrid(4, 4)},
      {"24-bit, larger info header", v5, colourGrid(6, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.reset(GBitmapStore::CreateEmpty(4));
    const int w = c.bmp.width, h = c.bmp.height;
    // The box is the picture's own size, so the pixels arrive unscaled and in the slot they were
    // decoded into.
    ASSERT_EQ(Load(Write("p.bmp", c.bmp.Write()), false, -1, w, h), 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) EXPECT_EQ(PixelOf(*Slot(0), x, y), c.want[y][x]) << x << "," << y;
    }
  }
}

// A JPEG that breaks off inside its scan still gives its picture, with the
// lines before the break as the whole file gives them.
TEST_F(PictureLoaderTest, BrokenOffJpegKeepsWhatItDelivered) {
  // Both versions are loaded at their own size into one store, the whole in slot 0 and the cut in
  // slot 1, to be compared there.
  const Bytes file = Jpeg(64, 128);
  ASSERT_EQ(Load(Write("whole.jpg", file), true, -1, 64, 128), 0);
  const Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
  ASSERT_EQ(Load(Write("cut.jpg", cut), true, -1, 64, 128), 1);
  // Makes sure the cut really cost some of the picture; otherwise the line comparison below would
  // prove nothing. Rows of 64 * 3 = 192 bytes need no padding to a multiple of four.
  EXPECT_NE(std::memcmp(Slot(0)->GetPixels(), Slot(1)->GetPixels(), 64 * 128 * 3), 0);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 64; ++x) ASSERT_EQ(PixelOf(*Slot(1), x, y), PixelOf(*Slot(0), x, y)) << x << "," << y;
  }
  EXPECT_TRUE(Alerts().empty());
}

// A refusal returns -1, leaves no slot filled and shows no box. The wrong-format flag is set for a
// file that has bytes but is no usable JPEG; a missing or empty file, and any refused BMP here,
// leaves it at 0.
TEST_F(PictureLoaderTest, RefusedFiles) {
  const Bytes jpeg = Jpeg(16, 16);
  // Starts from a good file of 54 + 4 * 12 = 102 bytes and changes one thing, so the refusal can
  // be put down to that change.
  auto bmpWith = [](std::function<void(Bytes&)> change) {
    Bytes b = Bmp24(4, 4).Write();
    change(b);
    return b;
  };
  Bmp fourBit(4, 4, 4);
  fourBit.rows.assign(4, Bytes(2, 0));
  Bmp rle(4, 4, 8);
  rle.rows.assign(4, Bytes(4, 0));
  rle.compression = 1;
  Bmp manyColours = rle;
  manyColours.compression = 0;
  // Only the header claims 300 colours, more than an 8-bit index can reach; the file holds no
  // table.
  manyColours.clrUsed = 300;
  // The sizes sit at limits: 40000 is above the largest signed 16-bit value, 32767, and 0x80000000
  // read as a signed height has no positive counterpart in 32 bits.
  const struct {
    const char* name;
    bool jpeg;
    Bytes file;
    bool missing;
    bool wrongJpeg;  // told to the caller, which names the file
  } cases[] = {
      {"missing JPEG", true, {}, true, false},
      {"empty JPEG", true, {}, false, false},
      {"PNG named .jpg", true, {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, false, true},
      {"two bytes of JPEG", true, {0xFF, 0xD8}, false, true},
      {"signature alone", true, {0xFF, 0xD8, 0xFF}, false, true},
      {"progressive JPEG", true, Jpeg(16, 16, true), false, true},
      {"JPEG cut inside its headers", true, Bytes(jpeg.begin(), jpeg.begin() + 40), false, true},
      {"missing BMP", false, {}, true, false},
      {"empty BMP", false, {}, false, false},
      {"not BM", false, bmpWith([](Bytes& b) { b[1] = 'A'; }), false, false},
      {"headers cut short", false, bmpWith([](Bytes& b) { b.resize(30); }), false, false},
      {"rows cut short", false, bmpWith([](Bytes& b) { b.pop_back(); }), false, false},
      {"rows offset past the end", false, bmpWith([](Bytes& b) { Put32(b, 10, 100000); }), false, false},
      {"huge size, small file",
       false,
       bmpWith([](Bytes& b) { Put32(b, 18, 32767), Put32(b, 22, 32767); }),
       false,
       false},
      {"wider than an image", false, bmpWith([](Bytes& b) { Put32(b, 18, 40000); }), false, false},
      {"no rows", false, bmpWith([](Bytes& b) { Put32(b, 22, 0); }), false, false},
      {"lowest height", false, bmpWith([](Bytes& b) { Put32(b, 22, 0x80000000u); }), false, false},
      {"old core header", false, bmpWith([](Bytes& b) { Put32(b, 14, 12); }), false, false},
      {"32 bits", false, bmpWith([](Bytes& b) { Put16(b, 28, 32); }), false, false},
      {"4 bits", false, fourBit.Write(), false, false},
      {"run-length coded", false, rle.Write(), false, false},
      {"300 colours", false, manyColours.Write(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    w32test::ResetMessageBoxes();
    const std::string path = c.missing ? (folder.path() / "none.jpg").string() : Write("f", c.file);
    // Made here instead of through Load because the flag is read from the same loader after the
    // call.
    std::unique_ptr<GPictureLoader> loader(GPictureLoader::Create());
    EXPECT_EQ(c.jpeg ? loader->LoadJpeg(path.c_str(), store.get(), -1, 110, 110, 0)
                     : loader->LoadBmp(path.c_str(), store.get(), -1, 110, 110, 0),
              -1);
    EXPECT_EQ(Filled(), 0);
    EXPECT_EQ(loader->WrongJpegFormat(), c.wrongJpeg ? 1 : 0);
    EXPECT_TRUE(Alerts().empty()) << "the loader shows no box of its own";
  }
}

TEST_F(PictureLoaderTest, SlotsAskedFor) {
  const std::string path = Write("p.bmp", Bmp24(110, 110).Write());
  // A slot given is freed and filled.
  ASSERT_EQ(Load(path, false), 0);
  // The first call fills an empty slot and the second replaces a taken one; both must return the
  // slot asked for.
  ASSERT_EQ(Load(path, false, 2), 2);
  ASSERT_EQ(Load(path, false, 2), 2);
  EXPECT_EQ(Filled(), 2);
  // Past the table, or with every slot taken: -1.
  EXPECT_EQ(Load(path, false, 4), -1);
  // With 0 and 2 taken, the lowest free slot is 1 and then 3, after which the store is full.
  ASSERT_EQ(Load(path, false), 1);
  ASSERT_EQ(Load(path, false), 3);
  EXPECT_EQ(Load(path, false), -1);
  // With the store full, the picture is kept at its own size.
  store->FreeSlot(0);
  // Fitting would enlarge 30 x 20 to 110 x 73 in a second slot, but decoding used the last free
  // one.
  EXPECT_EQ(Load(Write("q.bmp", Bmp24(30, 20).Write()), false), 0);
  EXPECT_EQ(Slot(0)->width, 30);
}

}  // namespace
