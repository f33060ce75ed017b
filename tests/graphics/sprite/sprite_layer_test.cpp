#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "base/math/GFixed.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"
#include "platform/window/GAppWindow.h"
#include "tests/graphics/LayerSurfaces.h"

namespace {

constexpr uint32_t kFillColour = 0x203040;

GFixed Fx(double value) { return GFixed::FromRaw(static_cast<int32_t>(std::lround(value * 256))); }

using layertest::MakeSurface;
using layertest::PixelAt;
using layertest::Pixels;
using layertest::SurfacePtr;

std::string RectText(const GRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// A store, a target and the two shared lists, with a layer attached to them.
class LayerTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  LayerTest()
      : store(GBitmapStore::CreateEmpty(64)),
        surface(MakeSurface(kWidth, kHeight, 0)),
        sprites(GSpriteList::Create(256)),
        dirty(GDirtyRectList::Create(1000)) {
    layer.AttachSurface(surface.get(), store.get(), sprites.get(), dirty.get());
    layer.fillColour = kFillColour;
    layer.fill = 1;
  }

  // An image in the next free slot; every colour byte is `shade`, every plane
  // byte `planeByte`, and the outer ring of the plane `ringByte`. Returns its
  // global index.
  int AddImage(uint8_t type, int w, int h, uint8_t shade = 200, uint8_t planeByte = 0, int ringByte = -1) {
    const bool oneByte = type == 10 || type == 12;
    GMemBlock* pixels = oneByte ? GMemBlock::Create(static_cast<size_t>(w) * (h + 1) + 1, nullptr) : nullptr;
    GMemBlock* plane = oneByte ? GMemBlock::Create(GImage::PlaneBlockSize(w, h), nullptr) : nullptr;
    const int slot =
        store->PutImage(static_cast<int16_t>(w), static_cast<int16_t>(h), 0, type, pixels, plane, -1);
    GImage* image = store->GetSlots()->GetImage(slot);
    // An indexed image gets a grey palette and every index `shade`.
    const bool indexed = type >= 16;
    if (uint8_t* p = image->GetPixels()) {
      std::memset(p + (indexed ? 2 : 0), shade, indexed ? 768 + w * h : oneByte ? w * h : w * h * 3);
    }
    if (uint8_t* p = image->GetPlane()) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
          p[y * w + x] = ring && ringByte >= 0 ? static_cast<uint8_t>(ringByte) : planeByte;
        }
      }
    }
    return store->GetFixedCount() + slot;
  }

  GSprite& AddSprite(int frame, double x, double y, uint8_t mode = 0) {
    owned.push_back(std::make_unique<GSprite>());
    GSprite& s = *owned.back();
    s.frame = GFixed::FromInt(frame);
    s.x = Fx(x);
    s.y = Fx(y);
    s.drawMode = mode;
    s.visible = 1;
    EXPECT_EQ(layer.AddSprite(&s), 1);
    return s;
  }

  bool Render(GRect& rect) { return layer.Render(rect, 0, 0); }
  bool Render() {
    GRect rect;
    return Render(rect);
  }

  std::vector<GRect> DirtyRects() const {
    std::vector<GRect> out;
    for (int i = 0; i < dirty->Count(); ++i) out.push_back(*dirty->At(i));
    std::sort(out.begin(), out.end(), [](const GRect& a, const GRect& b) {
      return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
    });
    return out;
  }

  std::unique_ptr<GBitmapStore> store;
  SurfacePtr surface;
  std::unique_ptr<GSpriteList> sprites;
  std::unique_ptr<GDirtyRectList> dirty;
  GSpriteLayer layer;
  std::vector<std::unique_ptr<GSprite>> owned;
};

// A moved sprite redraws where it was and where it is; the two areas merge
// when they overlap.
TEST_F(LayerTest, MovedSpriteRedrawsOldAndNewArea) {
  struct Case {
    double toX;
    std::vector<GRect> areas;
    GRect bounds;
  };
  const Case cases[] = {
      {30, {GRect(10, 10, 25, 25), GRect(30, 10, 45, 25)}, GRect(10, 10, 45, 25)},
      {20, {GRect(10, 10, 35, 25)}, GRect(10, 10, 35, 25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toX);
    const int image = AddImage(0, 16, 16, 0xEE);
    GSprite& s = AddSprite(image, 10, 10);
    ASSERT_TRUE(Render());
    s.x = Fx(c.toX);
    GRect rect;
    ASSERT_TRUE(Render(rect));
    EXPECT_EQ(RectText(rect), RectText(c.bounds));
    ASSERT_EQ(DirtyRects().size(), c.areas.size());
    for (size_t i = 0; i < c.areas.size(); ++i) EXPECT_EQ(RectText(DirtyRects()[i]), RectText(c.areas[i]));
    EXPECT_EQ(PixelAt(*surface, 10, 10), kFillColour);
    EXPECT_EQ(PixelAt(*surface, static_cast<int>(c.toX) + 15, 25), 0xEEEEEEu);
    layer.RemoveSprite(&s);
  }
}

// Where a sprite lies by alignment, whole-pixel and sub-pixel.
TEST_F(LayerTest, ScreenRectangleByAlignment) {
  struct Case {
    uint8_t alignment;
    int w, h;
    double x, y;
    bool subPixel;
    GRect expected;
  };
  const Case cases[] = {
      {alCentre, 15, 9, 100, 50, false, GRect(93, 46, 107, 54)},
      {alBottomCentre, 10, 10, 50, 80, false, GRect(45, 71, 54, 80)},
      {alLeftTop, 16, 8, 40.9, 30.2, false, GRect(40, 30, 55, 37)},
      {alRightTop, 16, 8, 40, 30, false, GRect(25, 30, 40, 37)},
      {alLeftBottom, 16, 8, 40, 30, false, GRect(40, 23, 55, 30)},
      {alRightBottom, 16, 8, 40, 30, false, GRect(25, 23, 40, 30)},
      {alLeftTop, 12, 12, 20.0, 20.0, true, GRect(21, 21, 30, 30)},
      {alLeftTop, 12, 12, 20.5, 20.0, true, GRect(21, 21, 31, 30)},
      {alCentre, 12, 12, 20.25, 20.75, true, GRect(15, 15, 25, 25)},
      {4, 12, 12, 20.0, 20.5, true, GRect(10, 10, 19, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "alignment " << int(c.alignment) << " at " << c.x << "," << c.y);
    GSprite& s = AddSprite(AddImage(2, c.w, c.h, 90, 0, 255), c.x, c.y, 2);
    s.alignment = c.alignment;
    s.subPixel = c.subPixel;
    GRect rect;
    ASSERT_TRUE(Render(rect));
    EXPECT_EQ(RectText(s.screenRect), RectText(c.expected));
    EXPECT_EQ(RectText(rect), RectText(c.expected));
    s.visible = 0;
    Render();
  }
}

// A sub-pixel sprite at a whole position is drawn by the whole-pixel member,
// one pixel up and left of its rectangle; at a fraction it is resampled.
TEST_F(LayerTest, SubPixelSpriteUsesTheMemberForItsPosition) {
  struct Case {
    double x;
    std::function<void(GImage*, const GImage*)> draw;
  };
  const Case cases[] = {
      {20.0, [](GImage* t, const GImage* i) { BlitPlane(t, i, 20, 20, nullptr); }},
      {20.5, [](GImage* t, const GImage* i) { BlitPlaneSubPixel(t, i, 21, 21, 128, 0, nullptr); }},
  };
  const int image = AddImage(2, 12, 12, 0, 0, 255);
  GImage* picture = store->GetImage(image);
  for (int i = 0; i < 144 * 3; ++i) picture->GetPixels()[i] = static_cast<uint8_t>(i * 37);
  for (int i = 0; i < 144; ++i)
    picture->GetPlane()[i] = i % 12 == 0 || i % 12 == 11 || i < 12 || i >= 132 ? 255 : i;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    SurfacePtr target = MakeSurface(kWidth, kHeight, 0);
    layer.AttachSurface(target.get(), store.get(), sprites.get(), dirty.get());
    layer.fill = 0;
    GSprite& s = AddSprite(image, c.x, 20, 2);
    s.subPixel = 1;
    ASSERT_TRUE(Render());
    SurfacePtr expected = MakeSurface(kWidth, kHeight, 0);
    expected->Lock();
    c.draw(expected.get(), picture);
    expected->Unlock();
    EXPECT_EQ(Pixels(*target), Pixels(*expected));
    layer.RemoveSprite(&s);
  }
}

// A frame in which nothing changed draws nothing and does not lock the
// target; the rectangle passed in comes back untouched.
TEST_F(LayerTest, FrameWithoutChangeLeavesTargetUnlocked) {
  AddSprite(AddImage(0, 16, 16), 10, 10);
  AddSprite(AddImage(2, 8, 8, 50, 100), 20.5, 12.25, 2).subPixel = 1;
  AddSprite(AddImage(0, 4, 4), 5, 5).visible = 0;
  ASSERT_TRUE(Render());
  const std::vector<uint8_t> before = Pixels(*surface);
  const long flushes = w32test::GdiFlushCount();
  GRect rect(1, 2, 3, 4);
  EXPECT_FALSE(Render(rect));
  EXPECT_EQ(RectText(rect), RectText(GRect(1, 2, 3, 4)));
  EXPECT_EQ(w32test::GdiFlushCount(), flushes);
  EXPECT_EQ(surface->GetPixels(), nullptr);
  EXPECT_EQ(Pixels(*surface), before);
}

// The change test: what makes a drawn sprite count as changed, hidden or
// unchanged in the next pass.
TEST_F(LayerTest, ChangeTest) {
  static const uint32_t tableA[256] = {}, tableB[256] = {};
  constexpr int kPlain = 3, kTable = 5;
  struct Case {
    const char* name;
    bool subPixel;
    uint8_t mode;
    int frame;
    std::function<void(GSprite&)> edit;
    uint8_t change;
  };
  const Case cases[] = {
      {"nothing", false, dmOpaque, kPlain, [](GSprite&) {}, 0},
      {"x by half a pixel", false, dmOpaque, kPlain, [](GSprite& s) { s.x = Fx(10.5); }, 0},
      {"x by a pixel", false, dmOpaque, kPlain, [](GSprite& s) { s.x = Fx(11); }, 3},
      {"frame 3.0 to 3.9", false, dmOpaque, kPlain, [](GSprite& s) { s.frame = Fx(3.9); }, 0},
      {"frame 3.0 to 4.0", false, dmOpaque, kPlain, [](GSprite& s) { s.frame = Fx(4); }, 3},
      {"mirror", false, dmOpaque, kPlain, [](GSprite& s) { s.mirror = 1; }, 3},
      {"alpha", false, dmOpaque, kPlain, [](GSprite& s) { s.alpha = 9; }, 3},
      {"table in mode 12", false, dmTablePlane, kTable, [](GSprite& s) { s.colourTable = tableB; }, 3},
      {"table in mode 10", false, dmTablePlaneAlpha, kTable, [](GSprite& s) { s.colourTable = tableB; }, 3},
      {"table in mode 6", false, dmImageType, kTable, [](GSprite& s) { s.colourTable = tableB; }, 0},
      {"table in mode 0", false, dmOpaque, kPlain, [](GSprite& s) { s.colourTable = tableB; }, 0},
      {"hidden", false, dmOpaque, kPlain, [](GSprite& s) { s.visible = 0; }, 1},
      {"shown", false, dmOpaque, kPlain, [](GSprite& s) { s.drawnVisible = 0; }, 2},
      {"redraw all", false, dmOpaque, kPlain, [](GSprite& s) { s.drawnFrame = GFixed::FromInt(-10); }, 3},
      {"sub-pixel x by 1/256", true, dmPlane, kPlain, [](GSprite& s) { s.x = GFixed::FromRaw(s.x.raw + 1); },
       3},
      {"sub-pixel frame 3.0 to 3.9", true, dmPlane, kPlain, [](GSprite& s) { s.frame = Fx(3.9); }, 0},
      {"sub-pixel mirror", true, dmPlane, kPlain, [](GSprite& s) { s.mirror = 2; }, 3},
      {"sub-pixel table in mode 12", true, dmTablePlane, kTable, [](GSprite& s) { s.colourTable = tableB; },
       3},
      {"sub-pixel hidden", true, dmPlane, kPlain, [](GSprite& s) { s.visible = 0; }, 1},
  };
  for (int i = 0; i <= kTable; ++i) AddImage(i == kTable ? dmTablePlane : dmPlane, 8, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GSprite& s = AddSprite(c.frame, 10, 10, c.mode);
    s.subPixel = c.subPixel;
    s.colourTable = tableA;
    ASSERT_TRUE(Render());
    c.edit(s);
    EXPECT_EQ(Render(), c.change != 0);
    EXPECT_EQ(s.change, c.change);
    layer.RemoveSprite(&s);
  }
}

// Sprites before the first index are neither tested nor drawn.
TEST_F(LayerTest, FirstIndexSkipsEarlierSprites) {
  GSprite& below = AddSprite(AddImage(0, 8, 8, 0x11), 10, 10);
  GSprite& above = AddSprite(AddImage(0, 8, 8, 0x22), 40, 10);
  ASSERT_TRUE(Render());
  below.x = Fx(20);
  below.change = 7;
  GRect rect;
  EXPECT_FALSE(layer.Render(rect, 0, 1));
  EXPECT_EQ(below.change, 7);
  above.x = Fx(50);
  ASSERT_TRUE(layer.Render(rect, 0, 1));
  EXPECT_EQ(RectText(rect), RectText(GRect(40, 10, 57, 17)));
  EXPECT_EQ(PixelAt(*surface, 10, 10), 0x111111u);
  EXPECT_EQ(PixelAt(*surface, 20, 10), 0u);
}

// A self-drawn sprite that paints its rectangle and records its clips.
class PaintedSprite : public GSprite {
 public:
  void Draw(GImage* target, const GRect* clip) override {
    clips.push_back(*clip);
    GRect area;
    if (GRect::Intersect(area, screenRect, *clip)) FillRect24(target, 0x00FF00, &area);
  }
  std::vector<GRect> clips;
};

// A self-drawn sprite keeps its own rectangle. Shown at whole-pixel
// positioning it also redraws where it was last drawn; it is drawn whole
// when changed and once per dirty area when not.
TEST_F(LayerTest, SelfDrawnSprite) {
  for (const bool subPixel : {false, true}) {
    SCOPED_TRACE(subPixel);
    PaintedSprite s;
    s.drawMode = 15;
    s.subPixel = subPixel;
    s.visible = 1;
    s.screenRect = GRect(50, 50, 59, 59);
    s.drawnRect = GRect(0, 0, 9, 9);
    ASSERT_EQ(layer.AddSprite(&s), 1);
    ASSERT_TRUE(Render());
    const std::vector<GRect> expected =
        subPixel ? std::vector<GRect>{s.screenRect} : std::vector<GRect>{GRect(0, 0, 9, 9), s.screenRect};
    ASSERT_EQ(DirtyRects().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(RectText(DirtyRects()[i]), RectText(expected[i]));
    ASSERT_EQ(s.clips.size(), 1u);
    EXPECT_EQ(RectText(s.clips[0]), RectText(GRect(0, 0, kWidth - 1, kHeight - 1)));
    // Unchanged, under a moving sprite: drawn in the two areas it meets.
    GSprite& mover = AddSprite(AddImage(0, 4, 4), 48, 48);
    ASSERT_TRUE(Render());
    mover.x = Fx(56);
    s.clips.clear();
    ASSERT_TRUE(Render());
    ASSERT_EQ(s.clips.size(), 2u);
    EXPECT_EQ(PixelAt(*surface, 50, 50), 0x00FF00u);
    layer.RemoveSprite(&s);
    layer.RemoveSprite(&mover);
  }
}

// Sprites without an image: hidden glyphs at frame -1, frames naming an
// empty slot or no slot at all. They draw nothing, and the area they last
// drew is still redrawn.
TEST_F(LayerTest, SpritesWithoutImageAreSkipped) {
  struct Case {
    const char* name;
    int frame;
    uint8_t visible;
    uint8_t mode;
    bool subPixel;
  };
  const int image = AddImage(2, 8, 8, 0x77, 0, 255);
  const int freed = AddImage(0, 8, 8);
  store->FreeSlot(freed - store->GetFixedCount());
  const Case cases[] = {
      {"hidden at frame -1", -1, 0, 6, false},   {"visible at frame -1", -1, 1, 6, false},
      {"empty slot", freed, 1, 6, false},        {"past every slot", 30000, 1, 0, false},
      {"sub-pixel at frame -1", -1, 1, 2, true}, {"negative frame", -32768, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GSprite& s = AddSprite(image, 30, 30, c.mode);
    s.subPixel = c.subPixel;
    ASSERT_TRUE(Render());
    ASSERT_EQ(PixelAt(*surface, 32, 32), 0x777777u);
    s.frame = GFixed::FromInt(c.frame);
    s.visible = c.visible;
    s.x = Fx(31);
    ASSERT_TRUE(Render());
    for (int y = 31; y < 37; ++y) {
      for (int x = 31; x < 37; ++x) ASSERT_EQ(PixelAt(*surface, x, y), kFillColour) << x << "," << y;
    }
    EXPECT_FALSE(Render());
    // Never drawn: nothing to redraw.
    GSprite& never = AddSprite(c.frame, 60, 60, c.mode);
    never.subPixel = c.subPixel;
    never.visible = c.visible;
    EXPECT_FALSE(Render());
    layer.RemoveSprite(&s);
    layer.RemoveSprite(&never);
  }
}

// A mode that reads another kind of pixels than the image holds draws
// nothing, rather than reading past the image's blocks.
TEST_F(LayerTest, ModeThatDoesNotSuitTheImageDrawsNothing) {
  struct Case {
    uint8_t type;
    uint8_t mode;
  };
  const Case cases[] = {{dmIndexed, dmOpaque},     {dmIndexedColourKey, dmPlane},
                        {dmIndexedPlane, dmAlpha}, {dmTablePlaneAlpha, dmIndexedPlaneAlpha},
                        {dmTablePlane, dmIndexed}, {dmDarken, dmOpaque},
                        {dmOpaque, dmTablePlane},  {dmColourKey, dmLighten},
                        {dmPlane, dmIndexedPlane}, {dmOpaque, 9}};
  static const uint32_t table[256] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << " mode " << int(c.mode));
    GSprite& s = AddSprite(AddImage(c.type, 40, 40, 0x99), 10, 10, c.mode);
    s.colourTable = table;
    s.alpha = 255;
    ASSERT_TRUE(Render());
    EXPECT_EQ(PixelAt(*surface, 30, 30), kFillColour);
    s.visible = 0;
    Render();
  }
}

// A full list refuses a sprite; removing keeps the order of the others and
// does not redraw the removed sprite's area.
TEST_F(LayerTest, AddAndRemove) {
  std::unique_ptr<GSpriteList> small(GSpriteList::Create(2));
  layer.AttachSurface(surface.get(), store.get(), small.get(), dirty.get());
  GSprite a, b, c;
  EXPECT_EQ(layer.AddSprite(&a), 1);
  EXPECT_EQ(layer.AddSprite(&b), 1);
  EXPECT_EQ(layer.AddSprite(&c), 0);
  EXPECT_EQ(layer.AddSprite(nullptr), 0);
  layer.RemoveSprite(&c);
  ASSERT_EQ(small->Count(), 2);
  layer.RemoveSprite(&a);
  ASSERT_EQ(small->Count(), 1);
  EXPECT_EQ(*small->At(0), &b);

  layer.AttachSurface(surface.get(), store.get(), sprites.get(), dirty.get());
  GSprite& s = AddSprite(AddImage(0, 8, 8, 0x55), 10, 10);
  ASSERT_TRUE(Render());
  layer.RemoveSprite(&s);
  EXPECT_FALSE(Render());
  EXPECT_EQ(PixelAt(*surface, 10, 10), 0x555555u);
}

// Removing many at once is removing each in turn: the others keep their
// order, a sprite not in the list takes nothing, and one listed twice loses
// one place for each time it is given.
TEST_F(LayerTest, RemovingManyAtOnceEqualsRemovingEachInTurn) {
  GSprite s[6], absent;
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4, 5}, {3, 0, 5, 0, 1, 2}, {5, 4, 3, 2, 1, 0}};
  const std::vector<std::vector<GSprite*>> removals = {{},
                                                       {&s[0]},
                                                       {&s[5]},
                                                       {&s[2], &s[3]},
                                                       {&absent, &s[1]},
                                                       {&s[0], &s[0]},
                                                       {&s[0], &s[1], &s[2], &s[3], &s[4], &s[5]}};
  for (const auto& order : orders)
    for (const auto& gone : removals) {
      std::unique_ptr<GSpriteList> one(GSpriteList::Create(8)), many(GSpriteList::Create(8));
      layer.AttachSurface(surface.get(), store.get(), one.get(), dirty.get());
      for (int i : order) layer.AddSprite(&s[i]);
      for (GSprite* g : gone) layer.RemoveSprite(g);
      layer.AttachSurface(surface.get(), store.get(), many.get(), dirty.get());
      for (int i : order) layer.AddSprite(&s[i]);
      layer.RemoveSprites(gone);
      ASSERT_EQ(many->Count(), one->Count());
      for (int i = 0; i < one->Count(); ++i) EXPECT_EQ(*many->At(i), *one->At(i)) << "place " << i;
    }
}

// A seeded pass redraws the given area too, and an empty pass with a seed
// still draws.
TEST_F(LayerTest, SeedRectangleIsRedrawn) {
  GRect rect(100, 100, 109, 104);
  ASSERT_TRUE(layer.Render(rect, 1, 0));
  EXPECT_EQ(RectText(rect), RectText(GRect(100, 100, 109, 104)));
  EXPECT_EQ(PixelAt(*surface, 109, 104), kFillColour);
  EXPECT_EQ(PixelAt(*surface, 110, 104), 0u);
}

// Attached to a window, the layer draws into its back buffer; what reaches
// the window is what the caller presents, never more.
TEST(LayerWindowTest, DrawsIntoTheWindowsBackBufferAndPresentsNothing) {
  struct Window : GAppWindow {
    Window() : GAppWindow(&GDibSurface::CreateBackBuffer) {}
    bool OnCreate() override { return true; }
  };
  w32test::ResetWindows();
  {
    Window window;
    ASSERT_TRUE(window.Create("Quorvel", "Quorvel", 800, 600));
    std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
    std::unique_ptr<GSpriteList> sprites(GSpriteList::Create(4));
    std::unique_ptr<GDirtyRectList> dirty(GDirtyRectList::Create(16));
    GSpriteLayer layer;
    ASSERT_EQ(layer.Attach(&window, store.get(), sprites.get(), dirty.get()), 1);
    const int slot = store->PutImage(10, 10, 0, 0, nullptr, nullptr, -1);
    std::memset(store->GetImage(slot)->GetPixels(), 0xAB, 300);
    GSprite s;
    s.frame = GFixed::FromInt(slot);
    s.x = s.y = GFixed::FromInt(100);
    s.visible = 1;
    layer.AddSprite(&s);
    const std::vector<uint8_t> before = w32test::ReadClientPixels(window.GetHwnd());
    GRect rect;
    ASSERT_TRUE(layer.Render(rect, 0, 0));
    EXPECT_EQ(PixelAt(*GDibSurface::From(window.GetBackBuffer()), 105, 105), 0xABABABu);
    EXPECT_EQ(w32test::ReadClientPixels(window.GetHwnd()), before);
    window.PresentRect(rect);
    EXPECT_EQ(w32test::ReadClientPixels(window.GetHwnd())[(105 * 800 + 105) * 3], 0xAB);
  }
  w32test::ResetWindows();
}

}  // namespace
