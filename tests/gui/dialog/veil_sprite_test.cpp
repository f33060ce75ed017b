// The veil: one row of a picture drawn down an area gives the pixels a
// plane-alpha blit of a picture of that row repeated would give.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "gui/dialog/GVeilSprite.h"

namespace {

// Unequal sides make a swap of width and height change the pixels.
constexpr int kVeilWidth = 37, kVeilHeight = 23;

// Fills the colour block, and the plane where the type has one, from a generator started with the
// seed. Equal arguments therefore give equal pictures, which is how a target and its reference can
// start out the same.
std::unique_ptr<GImage> Noise(int width, int height, uint8_t type, unsigned seed) {
  std::unique_ptr<GImage> image(GImage::Create(static_cast<int16_t>(width), static_cast<int16_t>(height), 0,
                                               type, nullptr, nullptr));
  std::mt19937 random(seed);
  uint8_t* pixels = image->GetPixels();
  for (size_t i = 0; i < GImage::ColourBlockSize(width, height); ++i) pixels[i] = static_cast<uint8_t>(random());
  if (uint8_t* plane = image->GetPlane()) {
    for (size_t i = 0; i < GImage::PlaneBlockSize(width, height); ++i) plane[i] = static_cast<uint8_t>(random());
  }
  return image;
}

class VeilSpriteTest : public testing::Test {
 protected:
  // Puts one noise row into the store and builds the reference picture from the same row. At 37 -
  // 5 = 32 pixels it is narrower than the targets, so a veil at x 0 must leave their last five
  // columns alone.
  void SetUp() override {
    // A row of varied colours and plane values, as any picture may hold.
    const std::unique_ptr<GImage> row = Noise(kVeilWidth - 5, 1, dmPlane, 7);
    slot = store->PutImage(row->width, 1, 0, dmPlane, row->GetPixelBlock(), row->GetPlaneBlock(), -1);
    ASSERT_GE(slot, 0);
    // The same row on every row of a picture of the veil's height.
    full.reset(GImage::Create(row->width, kVeilHeight, 0, dmPlane, nullptr, nullptr));
    for (int y = 0; y < kVeilHeight; ++y) {
      // Colour rows start a pitch apart but plane rows a width apart; each pass copies 96 colour
      // bytes and 32 plane bytes.
      std::memcpy(full->GetPixels() + y * full->GetPitch(), row->GetPixels(), row->width * 3);
      std::memcpy(full->GetPlane() + y * full->width, row->GetPlane(), row->width);
    }
    veil.SetBitmapStore(store.get());
    // Frame numbers count the store's fixed images first, so the slot from PutImage is offset by
    // their number.
    veil.frame = GFixed::FromInt(store->GetFixedCount() + slot);
    veil.alpha = 120;
    veil.visible = 1;
  }

  std::vector<uint8_t> Pixels(const GImage& image) const {
    return {image.GetPixels(), image.GetPixels() + image.GetPitch() * image.height};
  }

  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(4)};
  std::unique_ptr<GImage> full;
  GVeilSprite veil;
  int slot = -1;
};

TEST_F(VeilSpriteTest, DrawsAsAPlaneAlphaBlitOfTheRowRepeated) {
  struct Case {
    const char* what;
    int x, y, rows;
    bool clipped;
    GRect clip;
  } cases[] = {
      {"whole, at the origin", 0, 0, kVeilHeight, false, {}},
      {"fewer rows than the target", 0, 0, 9, false, {}},
      {"moved, past the right and bottom edges", 9, 6, kVeilHeight, false, {}},
      {"above and left of the target", -4, -3, kVeilHeight, false, {}},
      {"clipped to a dirty area", 2, 1, kVeilHeight, true, {5, 4, 20, 13}},
      {"clip beside the veil", 0, 0, kVeilHeight, true, {kVeilWidth - 2, 0, kVeilWidth - 1, kVeilHeight - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same seed gives both pictures the same background, so only the two ways of drawing can
    // make them differ.
    const std::unique_ptr<GImage> target = Noise(kVeilWidth, kVeilHeight, dmOpaque, 3);
    const std::unique_ptr<GImage> expected = Noise(kVeilWidth, kVeilHeight, dmOpaque, 3);
    veil.SetPosition(GFixed::FromInt(c.x), GFixed::FromInt(c.y));
    veil.SetRows(c.rows);
    veil.Update();
    // The rectangle is inclusive and is not cut to the target: at x 9 its right edge is 9 + 32 - 1
    // = 40, past the target's last column 36.
    EXPECT_EQ(veil.screenRect, GRect(c.x, c.y, c.x + full->width - 1, c.y + c.rows - 1));
    veil.Draw(target.get(), c.clipped ? &c.clip : nullptr);
    // The reference: a picture of the rows covered, blitted the usual way.
    GRect area = veil.screenRect;
    // The clip narrows the reference area, to 5..20 by 4..13 in the dirty-area case. The last clip
    // starts at column 35 while the veil ends at 31, so nothing is blitted and the target must
    // keep its noise.
    if (!c.clipped || GRect::Intersect(area, c.clip, veil.screenRect)) {
      BlitPlaneAlpha(expected.get(), full.get(), static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 120, &area);
    }
    EXPECT_EQ(Pixels(*target), Pixels(*expected));
  }
}

TEST_F(VeilSpriteTest, DrawsNothingWithoutAPictureItCanBlend) {
  const std::unique_ptr<GImage> target = Noise(kVeilWidth, kVeilHeight, dmOpaque, 5);
  const std::vector<uint8_t> before = Pixels(*target);
  veil.SetRows(kVeilHeight);
  // An empty index; then a colour-table picture, which has no colours.
  const int table = store->PutImage(8, 1, 0, dmTablePlane, nullptr, nullptr, -1);
  for (int frame : {-1, store->GetFixedCount() + table}) {
    veil.frame = GFixed::FromInt(frame);
    veil.Update();
    // With nothing to draw the rectangle is empty, which in inclusive bounds means right below
    // left.
    EXPECT_LT(veil.screenRect.right, veil.screenRect.left);
    veil.Draw(target.get(), nullptr);
    EXPECT_EQ(Pixels(*target), before);
  }
  // The frame is valid again here, but there is no store to take its picture from.
  veil.frame = GFixed::FromInt(store->GetFixedCount() + slot);
  veil.SetBitmapStore(nullptr);
  veil.Draw(target.get(), nullptr);
  EXPECT_EQ(Pixels(*target), before);
}

}  // namespace
