/*
 * Builds image files in memory, writes them into a temporary folder as numbered data files and
 * loads them by number into a store of three slots, comparing the pixels with the source picture.
 * The slot argument works both ways: -1 asks for a free slot and receives its number, while 0 or
 * above names the slot to fill. A refused file must leave both the argument and the store as they
 * were, which lets a caller try one loader after another. The damage tests start from a valid file
 * and change one thing in it, so that a refusal has a single cause.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/store/GBitmapStore.h"
#include "graphics/store/ResourceImageLoaders.h"
#include "graphics/surface/GImage.h"
#include "tests/TempFolder.h"
#include "tests/graphics/PackedFiles.h"
#include "tools/lib/ResourceWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using quorvel_test::TempFolder;

// The writer and the loader must be given the same start value. With a different one the colours
// of a JPM file do not decode, as the second load in the JPM test shows.
constexpr uint8_t kJpmStart = 219;

class ResourceLoaders : public testing::Test {
 protected:
  // The damage loops write the same number again for each case, so a load must see the newest
  // contents.
  void WriteData(int number, const Bytes& bytes) {
    temp_.Write("res/Data" + std::to_string(number) + ".dat", packed::Bytes(bytes));
  }

  // The callers' order: TGA, JPM, JPEG; the number of the loader that took
  // the file (1, 2, 3) or 0.
  int LoadAny(int number, int32_t* slot) {
    // A loader that refuses the file's form leaves *slot alone, so the next one starts from the
    // value the caller passed.
    if (LoadTgaImage(number, slot, store_.get(), "res")) return 1;
    if (LoadJpmImage(number, slot, store_.get(), "res", kJpmStart)) return 2;
    if (LoadJpegImage(number, slot, store_.get(), "res")) return 3;
    return 0;
  }

  TempFolder temp_;
  // Three slots are few enough for one test to fill them all and then see a load fail for want of
  // space.
  std::unique_ptr<GBitmapStore> store_{GBitmapStore::CreateEmpty(3)};
  // Five pixels make a 24-bit row of 15 bytes, which is no multiple of four, so row padding in the
  // loaded image would shift the later rows and show up.
  const RgbaImage picture_ = packed::Picture(5, 3);
};

TEST_F(ResourceLoaders, TgaRowsAndPlanes) {
  RgbaImage opaque = picture_;
  // Both ends of the alpha range are forced, so the inversion is checked at 255 (plane 0) and at 0
  // (plane 255).
  opaque.At(0, 0)[3] = 255;
  opaque.At(1, 0)[3] = 0;
  WriteData(1, MakeTga(opaque, 24));
  WriteData(2, MakeTga(opaque, 32));
  WriteData(3, MakeTga(opaque, 8));
  int32_t slot = -1;
  ASSERT_EQ(LoadTgaImage(1, &slot, store_.get(), "res"), 1);
  // The assignment yields slot itself, so it is reset to -1 before its address is passed. The
  // three loads therefore take slots 0, 1 and 2 in turn.
  ASSERT_EQ(LoadTgaImage(2, &(slot = -1), store_.get(), "res"), 1);
  ASSERT_EQ(LoadTgaImage(3, &(slot = -1), store_.get(), "res"), 1);
  EXPECT_EQ(slot, 2);
  const GImage* colours = store_->GetImage(0);
  const GImage* withAlpha = store_->GetImage(1);
  const GImage* plane = store_->GetImage(2);
  // The type tells which buffers exist: 0 has colours only, 2 has colours and a plane, 14 has a
  // plane only.
  EXPECT_EQ(colours->type, 0);
  EXPECT_EQ(colours->GetPlane(), nullptr);
  EXPECT_EQ(withAlpha->type, 2);
  EXPECT_EQ(plane->type, 14);
  EXPECT_EQ(plane->GetPixels(), nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint8_t* rgba = opaque.At(x, y);
      // Rows follow each other without gaps, so pixel (4, 2) has index 14, its colours start at
      // byte 42 and its plane byte is number 14.
      const int i = y * 5 + x;
      for (const GImage* image : {colours, withAlpha}) {
        // Loaded pixels hold blue first and red last, the reverse of the RGBA source.
        ASSERT_EQ(image->GetPixels()[i * 3], rgba[2]) << x << "," << y;
        ASSERT_EQ(image->GetPixels()[i * 3 + 2], rgba[0]) << x << "," << y;
      }
      // The plane stores transparency, so an alpha of 200 becomes 55.
      ASSERT_EQ(withAlpha->GetPlane()[i], 255 - rgba[3]);
      ASSERT_EQ(plane->GetPlane()[i], 255 - rgba[3]);
    }
  EXPECT_EQ(withAlpha->GetPlane()[0], 0) << "alpha 255 is opaque";
  EXPECT_EQ(withAlpha->GetPlane()[1], 255);
}

// Files stored bottom row first, as most tools write them: a 24-bit one
// ends up upside down, a 32-bit one the right way up.
TEST_F(ResourceLoaders, TgaRowOrderDependsOnDepth) {
  Bytes tga24 = MakeTga(picture_, 24);  // written top row first
  Bytes bottomFirst(tga24.begin(), tga24.begin() + 18);
  // The 18-byte header is kept and the 15-byte rows are appended in reverse: y = 2 copies bytes 48
  // to 62, y = 0 copies bytes 18 to 32.
  for (int y = 2; y >= 0; --y)
    bottomFirst.insert(bottomFirst.end(), tga24.begin() + 18 + y * 15, tga24.begin() + 33 + y * 15);
  WriteData(4, bottomFirst);
  WriteData(5, MakeTga(picture_, 32));  // written bottom row first
  for (const int number : {4, 5}) {
    // Both files go into slot 0, so the second load replaces the first picture.
    int32_t slot = 0;
    ASSERT_EQ(LoadTgaImage(number, &slot, store_.get(), "res"), 1);
    const uint8_t* top = store_->GetImage(0)->GetPixels();
    // The top row in memory is the file's first row at 24 bits, here picture row 2, and the file's
    // last row at 32 bits, here picture row 0.
    const int pictureRow = number == 4 ? 2 : 0;
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(top[x * 3 + 1], picture_.At(x, pictureRow)[1]) << number << " " << x;
  }
}

TEST_F(ResourceLoaders, TgaFormsOtherThanTheThreeAreRefused) {
  const Bytes good = MakeTga(picture_, 32);
  // Most cases change one header byte. The last raises the height to 200, which would need 200 x 5
  // x 4 = 4000 bytes of pixels where the picture has only 60.
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"image ID", [](Bytes& b) { b[0] = 4; }},
      {"colour map", [](Bytes& b) { b[1] = 1; }},
      {"run-length compressed", [](Bytes& b) { b[2] = 10; }},
      {"origin not 0, 0", [](Bytes& b) { b[10] = 1; }},
      {"16-bit true colour", [](Bytes& b) { b[16] = 16; }},
      {"32-bit greyscale", [](Bytes& b) { b[2] = 3; }},
      {"shorter than its pixels", [](Bytes& b) { b.resize(b.size() - 1); }},
      {"shorter than its header", [](Bytes& b) { b.resize(17); }},
      {"taller than its pixels", [](Bytes& b) { b[14] = 200; }},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    WriteData(5, bad);
    // Naming an empty slot lets the test see both kinds of side effect: a changed number and an
    // image left behind.
    int32_t slot = 1;
    EXPECT_EQ(LoadTgaImage(5, &slot, store_.get(), "res"), 0) << c.what;
    EXPECT_EQ(slot, 1) << c.what << ": refused before a slot is touched";
    EXPECT_EQ(store_->GetImage(1), nullptr) << c.what;
  }
}

// A greyscale file longer than its plane fills the plane and no more.
TEST_F(ResourceLoaders, GreyTgaFillsOnlyItsPlane) {
  Bytes tga = MakeTga(picture_, 8);
  tga.insert(tga.end(), 4096, 0x77);
  WriteData(6, tga);
  int32_t slot = -1;
  ASSERT_EQ(LoadTgaImage(6, &slot, store_.get(), "res"), 1);
  // Index 14 is the last byte of the 5 x 3 plane, and it must come from the picture, not from the
  // 0x77 bytes after it.
  EXPECT_EQ(store_->GetImage(0)->GetPlane()[14], 255 - picture_.At(4, 2)[3]);
}

TEST_F(ResourceLoaders, JpmCarriesJpegColoursAndAPlane) {
  const RgbaImage gradient = packed::Gradient(16, 8);
  Bytes jpm = MakeJpm(gradient, 95, kJpmStart);
  jpm[3] = 0x9C;  // the free byte is never examined
  WriteData(7, jpm);
  int32_t slot = -1;
  // A result of 2 also shows that the TGA loader, tried first, turned the file down.
  ASSERT_EQ(LoadAny(7, &slot), 2);
  const GImage* image = store_->GetImage(slot);
  ASSERT_EQ(image->type, 2);
  ASSERT_EQ(image->width, 16);
  EXPECT_LE(packed::MaxColourDifference(*image, gradient), 24) << "JPEG keeps the colours close";
  // Unlike the colours, the plane does not go through JPEG, so it is compared exactly.
  for (int i = 0; i < 16 * 8; ++i) ASSERT_EQ(image->GetPlane()[i], 255 - gradient.rgba[i * 4 + 3]) << i;
  // The same file under another start value decodes to nothing, and still
  // loads: the pixels stay black under the plane.
  ASSERT_EQ(LoadJpmImage(7, &slot, store_.get(), "res", 1), 1);
  // The slot number is carried over from the first load, so this one goes where colours already
  // were; zeros show that none of them remain.
  for (int i = 0; i < 16 * 8 * 3; ++i) ASSERT_EQ(store_->GetImage(slot)->GetPixels()[i], 0) << i;
  EXPECT_EQ(store_->GetImage(slot)->GetPlane()[5], 255 - gradient.rgba[5 * 4 + 3]);
}

// Offsets and sizes outside the file, or a JPEG part of another size, are
// refused before a slot is touched.
TEST_F(ResourceLoaders, DamagedJpmIsRefused) {
  const Bytes good = MakeJpm(packed::Gradient(16, 8), 90, kJpmStart);
  // Writes the value lowest byte first, so 0x80000000 becomes 00 00 00 80, which is negative when
  // read as a signed number.
  const auto put32 = [](Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The width sits at byte 4, the JPEG offset at 12 and the plane offset at 16 to 19, so a file of
  // 19 bytes lacks the last byte of its header. A width of 0xFFFFFFF0 reads as -16, and a width of
  // 8 contradicts the JPEG part, which is 16 wide.
  const struct {
    const char* what;
    std::function<void(Bytes&)> damage;
  } cases[] = {
      {"not JPM", [](Bytes& b) { b[2] = 'G'; }},
      {"header cut", [](Bytes& b) { b.resize(19); }},
      {"plane short", [](Bytes& b) { b.resize(b.size() - 1); }},
      {"negative width", [&](Bytes& b) { put32(b, 4, 0xFFFFFFF0u); }},
      {"JPEG part wider than the header", [&](Bytes& b) { put32(b, 4, 8); }},
      {"negative JPEG offset", [&](Bytes& b) { put32(b, 12, 0x80000000u); }},
      {"plane offset past the end", [&](Bytes& b) { put32(b, 16, 0x7FFFFFFF); }},
      {"JPEG part after the plane", [&](Bytes& b) { put32(b, 12, static_cast<uint32_t>(b.size())); }},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    WriteData(8, bad);
    int32_t slot = 2;
    EXPECT_EQ(LoadJpmImage(8, &slot, store_.get(), "res", kJpmStart), 0) << c.what;
    EXPECT_EQ(slot, 2) << c.what;
    EXPECT_EQ(store_->GetImage(2), nullptr) << c.what;
  }
}

TEST_F(ResourceLoaders, ScrambledJpegLoadsAndABrokenOffOneCounts) {
  const RgbaImage gradient = packed::Gradient(48, 96);
  Bytes jpeg = MakeScrambledJpeg(gradient, 95);
  WriteData(9, jpeg);
  // Keeping three quarters preserves the headers and the upper rows, so the size is still known
  // and only the lower part is lost.
  jpeg.resize(jpeg.size() * 3 / 4);
  WriteData(10, jpeg);
  int32_t slot = -1;
  ASSERT_EQ(LoadAny(9, &slot), 3);
  const GImage* whole = store_->GetImage(slot);
  EXPECT_EQ(whole->type, 0);
  ASSERT_EQ(whole->height, 96);
  EXPECT_LE(packed::MaxColourDifference(*whole, gradient), 12);

  ASSERT_EQ(LoadAny(10, &(slot = -1)), 3) << "once in its slot a broken-off picture counts";
  const GImage* cut = store_->GetImage(slot);
  ASSERT_EQ(cut->height, 96);
  for (int i = 0; i < 48; ++i)
    ASSERT_NEAR(cut->GetPixels()[i * 3 + 2], gradient.rgba[i * 4], 12) << "the top line came";
}

TEST_F(ResourceLoaders, EachFormIsFoundByTryingInOrder) {
  WriteData(11, MakeTga(picture_, 32));
  WriteData(12, MakeJpm(picture_, 90, kJpmStart));
  WriteData(13, MakeScrambledJpeg(picture_, 90));
  int32_t slot = -1;
  // With slot at -1, a loader that claimed a slot before checking the form would change it, and
  // the check below would fail.
  EXPECT_EQ(LoadJpmImage(11, &slot, store_.get(), "res", kJpmStart), 0);
  EXPECT_EQ(LoadJpegImage(11, &slot, store_.get(), "res"), 0);
  EXPECT_EQ(slot, -1);
  // These three loads use up slots 0, 1 and 2, which sets up the full store tested at the end.
  EXPECT_EQ(LoadAny(11, &slot), 1);
  EXPECT_EQ(LoadAny(12, &(slot = -1)), 2);
  EXPECT_EQ(LoadAny(13, &(slot = -1)), 3);
  EXPECT_EQ(slot, 2);
  // Every slot taken: each loader fails and says so in the slot.
  EXPECT_EQ(LoadAny(13, &(slot = -1)), 0);
  EXPECT_EQ(slot, -1);
  EXPECT_EQ(LoadAny(14, &(slot = -1)), 0) << "no such file";
}

}  // namespace
