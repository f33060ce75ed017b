// The two self-drawn rotated sprites: where they place themselves, what they
// rebuild, and that a random scene of them redrawn incrementally through the
// sprite layer shows exactly what a full redraw shows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/anim/GImageTransform.h"
#include "graphics/anim/GRotoSprite.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GRotatingSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "tests/graphics/LayerSurfaces.h"

namespace rotated_sprite_test {

using layertest::Pixels;
using layertest::SurfacePtr;

std::string RectText(const GRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A store and frames of random pixels and planes.
struct Frames {
  explicit Frames(uint32_t seed) : rng(seed) {}

  int Add(int w, int h, uint8_t type) {
    const bool values = type == 10 || type == 12;
    GMemBlock* plane = values ? GMemBlock::Create(GImage::PlaneBlockSize(w, h), nullptr) : nullptr;
    const int slot =
        store->PutImage(static_cast<int16_t>(w), static_cast<int16_t>(h), 0, type, nullptr, plane, -1);
    GImage& image = *store->GetSlots()->GetImage(slot);
    // Colour-table values take one byte a pixel.
    const int pixelBytes = values ? w * h : image.GetPitch() * h;
    for (int i = 0; i < pixelBytes; ++i) image.GetPixels()[i] = static_cast<uint8_t>(rng() % 4 * 85);
    if (uint8_t* p = image.GetPlane()) {
      for (int i = 0; i < w * h; ++i)
        p[i] = static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng() % 2 ? 0 : rng());
    }
    return store->GetFixedCount() + slot;
  }
  GImage* Image(int index) const { return store->GetImage(index); }

  std::mt19937 rng;
  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(32)};
};

struct Lists {
  std::unique_ptr<GSpriteList> sprites{GSpriteList::Create(64)};
  std::unique_ptr<GDirtyRectList> dirty{GDirtyRectList::Create(10000)};
};

// One pass of a layer as a screen's frame makes it: the sprites update,
// then the changed areas are drawn.
struct Screen {
  Screen(GBitmapStore* store, int w, int h, uint32_t fill) : surface(layertest::MakeSurface(w, h, fill)) {
    layer.AttachSurface(surface.get(), store, lists.sprites.get(), lists.dirty.get());
    layer.fill = 1;
    layer.fillColour = fill;
  }
  bool Frame() {
    layer.Update();
    return layer.Render(rect, 0, 0);
  }
  SurfacePtr surface;
  Lists lists;
  GSpriteLayer layer;
  GRect rect;
};

TEST(RotatingSprite, LocalAndScreenRectangles) {
  Frames frames(1);
  const int frame = frames.Add(120, 50, 2);
  const struct {
    int angle, scale;
    GRect local, screen;  // at (100, 80)
    int storedAngle;
  } cases[] = {
      {0, 512, {-60, -25, 180, 75}, {-20, 30, 218, 128}, 0},
      {90, 256, {35, -35, 86, 86}, {75, 20, 124, 139}, 90},
      {370, 256, {-4, -11, 124, 61}, {36, 44, 162, 114}, 10},
      {-30, 256, {-5, -27, 125, 77}, {35, 28, 163, 130}, 330},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    GRotatingSprite s;
    s.SetSource(frames.store.get());
    s.frame = GFixed::FromInt(frame);
    s.SetPosition(GFixed::FromInt(100), GFixed::FromInt(80));
    s.visible = 1;
    s.angle = c.angle;
    s.scale = c.scale;
    s.Update();
    EXPECT_EQ(s.angle, c.storedAngle);
    EXPECT_EQ(RectText(s.localRect), RectText(c.local));
    EXPECT_EQ(RectText(s.screenRect), RectText(c.screen));
  }
}

TEST(RotoSprite, ScreenRectangleByAlignment) {
  Frames frames(2);
  const int frame = frames.Add(20, 10, 2);
  const struct {
    uint8_t alignment;
    GRect screen;  // a 40 x 20 result at (100, 50)
  } cases[] = {{alLeftTop, {100, 50, 138, 68}},
               {alCentre, {80, 40, 118, 58}},
               {alRightTop, {60, 50, 98, 68}},
               {alLeftBottom, {1, 2, 3, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    GRotoSprite s;
    s.SetBitmapStore(frames.store.get());
    s.frame = GFixed::FromInt(frame);
    s.SetPosition(GFixed::FromRaw(100 * 256 + 200), GFixed::FromInt(50));
    s.visible = 1;
    s.alignment = c.alignment;
    s.scale = 2;
    s.screenRect.Set(1, 2, 3, 4);
    s.Update();
    EXPECT_EQ(s.transform.GetWidth(), 40);
    EXPECT_EQ(RectText(s.screenRect), RectText(c.screen));
  }
}

// A sprite hidden now and when last drawn keeps its values untouched.
TEST(RotatedSprites, HiddenSpriteDoesNoWork) {
  Frames frames(3);
  const int frame = frames.Add(10, 10, 2);
  GRotoSprite roto;
  roto.SetBitmapStore(frames.store.get());
  roto.frame = GFixed::FromInt(frame);
  roto.angle = 400;
  roto.Update();
  EXPECT_EQ(roto.angle, 400);
  EXPECT_EQ(roto.lastAngle, -1);
  EXPECT_EQ(roto.cachedImage, nullptr);
  GRotatingSprite rotating;
  rotating.SetSource(frames.store.get());
  rotating.frame = GFixed::FromInt(frame);
  rotating.cacheMode = 1;
  rotating.angle = -30;
  rotating.Update();
  EXPECT_EQ(rotating.angle, -30);
  EXPECT_EQ(rotating.cachedImage, nullptr);
}

// The cache grows with the largest scale along either axis and keeps its
// size when the sprite shrinks back.
TEST(RotatedSprites, CacheGrowsWithTheScale) {
  Frames frames(4);
  const int frame = frames.Add(30, 40, 2);  // diagonal 50
  Screen screen(frames.store.get(), 300, 300, 0);
  GRotoSprite roto;
  GRotatingSprite rotating;
  roto.SetBitmapStore(frames.store.get());
  rotating.SetSource(frames.store.get());
  rotating.cacheMode = 1;
  for (GSprite* s : {static_cast<GSprite*>(&roto), static_cast<GSprite*>(&rotating)}) {
    s->frame = GFixed::FromInt(frame);
    s->visible = 1;
    s->SetPosition(GFixed::FromInt(150), GFixed::FromInt(150));
    screen.layer.AddSprite(s);
  }
  roto.angle = 45;
  rotating.angle = 30;
  const struct {
    float scale, scaleX;
    int rotoSide;
    int rotatingScale, rotatingYScale, rotatingSide;
  } steps[] = {{1, 1, 53, 256, 256, 52},
               {1, 3, 155, 512, 256, 103},
               {1, 1, 155, 256, 256, 103},
               {2, 2, 206, 256, 1024, 205}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.rotoSide);
    roto.scale = step.scale;
    roto.scaleX = step.scaleX;
    rotating.scale = step.rotatingScale;
    rotating.yScale = step.rotatingYScale;
    screen.Frame();
    ASSERT_NE(roto.cachedImage, nullptr);
    ASSERT_NE(rotating.cachedImage, nullptr);
    EXPECT_EQ(roto.cachedImage->width, step.rotoSide);
    EXPECT_GE(roto.cachedImage->width, roto.transform.GetWidth());
    EXPECT_EQ(rotating.cachedImage->width, step.rotatingSide);
  }
}

// The whole cache, colour and plane, as a fresh blank cache of its size
// holds once the sprite's frame is resampled into it with its transform.
std::string CacheDifference(GRotoSprite& roto, const GImage& frame) {
  const GImage& cache = *roto.Cache();
  // Every cache has a plane, also that of a frame without one.
  GMemBlock* plane = GMemBlock::Create(GImage::PlaneBlockSize(cache.width, cache.height), nullptr);
  std::memset(plane->GetData(), 255, GImage::PlaneBlockSize(cache.width, cache.height));
  std::unique_ptr<GImage> fresh(GImage::Create(cache.width, cache.height, 0, cache.type, nullptr, plane));
  if (UsesColourTable(frame.type)) {
    ResampleIndexedPlane(fresh.get(), &frame, roto.colourTable, roto.transform);
  } else {
    ResampleImage(fresh.get(), &frame, roto.transform);
  }
  for (int y = 0; y < cache.height; ++y) {
    for (int x = 0; x < cache.width; ++x) {
      const int at = y * cache.width + x;
      if (std::memcmp(cache.GetPixels() + y * cache.GetPitch() + 3 * x,
                      fresh->GetPixels() + y * fresh->GetPitch() + 3 * x, 3) != 0 ||
          cache.GetPlane()[at] != fresh->GetPlane()[at]) {
        return "pixel " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "";
}

// The cache is blanked only where the last resampling wrote, and kept for
// the next picture of the same mode that it can hold: after any sequence of turns,
// shrinking, growth and new pictures (some shrinking at once) it holds
// exactly what a fresh cache would, and a new picture or colour table is
// resampled, never drawn from the old one.
TEST(RotoSprite, CacheAlwaysHoldsWhatAFreshResamplingGives) {
  Frames frames(8);
  const int first = frames.Add(30, 30, 2), second = frames.Add(30, 30, 2), values = frames.Add(30, 30, 10),
            larger = frames.Add(40, 26, 2), opaque = frames.Add(20, 30, 0);
  uint32_t tables[2][256];
  for (int i = 0; i < 256; ++i) {
    tables[0][i] = static_cast<uint32_t>(i * 0x010203);
    tables[1][i] = static_cast<uint32_t>((255 - i) * 0x030201);
  }
  GRotoSprite roto;
  roto.SetBitmapStore(frames.store.get());
  roto.visible = 1;
  const struct {
    int frame;
    float angle, scale;
    const uint32_t* table;
  } steps[] = {{first, 0, 1.0f, nullptr},     {first, 45, 1.0f, nullptr},    {first, 50, 0.4f, nullptr},
               {first, 10, 0.7f, nullptr},    {second, 200, 0.3f, nullptr},  {second, 20, 0.6f, nullptr},
               {first, 200, 0.3f, nullptr},   {values, 33, 0.9f, tables[0]}, {values, 33, 0.9f, tables[1]},
               {values, 90, 0.5f, tables[1]}, {larger, 90, 0.5f, nullptr},   {larger, 300, 1.5f, nullptr},
               {larger, 301, 0.2f, nullptr},  {first, 120, 0.8f, nullptr},   {opaque, 45, 0.9f, nullptr},
               {opaque, 10, 0.5f, nullptr},   {opaque, 80, 1.2f, nullptr},   {first, 7, 0.9f, nullptr}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.frame) + " at " + std::to_string(step.angle) + ", scale " +
                 std::to_string(step.scale));
    roto.frame = GFixed::FromInt(step.frame);
    roto.angle = step.angle;
    roto.scale = step.scale;
    roto.colourTable = step.table;
    roto.Update();
    ASSERT_NE(roto.cachedImage, nullptr);
    EXPECT_EQ(CacheDifference(roto, *frames.Image(step.frame)), "");
    // What the layer does after drawing: the picture now shown is the one
    // the next change is measured against.
    roto.drawnFrame = roto.frame;
    roto.drawnColourTable = roto.colourTable;
    roto.drawnX = roto.x;
    roto.drawnY = roto.y;
  }
}

// A turn or scale that walks the frame as before (the resampler turns by
// whole degrees) keeps the cache and asks for no redraw; any other change
// resamples and asks for one. Either way the cache holds what a fresh
// resampling gives.
TEST(RotoSprite, ATurnThatMovesNoPixelKeepsTheCache) {
  Frames frames(12);
  const int first = frames.Add(24, 24, 2), second = frames.Add(24, 24, 2), values = frames.Add(24, 24, 10);
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint32_t>(i * 0x010101);
  for (const bool cached : {true, false}) {
    GRotoSprite roto;
    roto.SetBitmapStore(frames.store.get());
    roto.visible = 1;
    roto.cacheEnabled = cached ? 1 : 0;
    const struct {
      int frame;
      float angle, scale;
      const uint32_t* table;
      bool redrawn;  // with the cache on
    } steps[] = {
        {first, 30, 0.7f, nullptr, true},     {first, 30.6f, 0.7f, nullptr, false},
        {first, 30.99f, 0.7f, nullptr, false}, {first, 31, 0.7f, nullptr, true},
        {first, 391.5f, 0.7f, nullptr, false}, {first, 31, 0.5f, nullptr, true},
        {second, 31, 0.5f, nullptr, true},    {second, 31.2f, 0.5f, nullptr, false},
        {values, 31, 0.5f, table, true},      {values, 31.7f, 0.5f, table, false},
        {values, 31.7f, 0.5f, nullptr, true}, {first, 0.5f, 1.0f, nullptr, true},
        {first, 0.0f, 1.0f, nullptr, false},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(cached ? "cached, " : "direct, ") + std::to_string(step.frame) + " at " +
                   std::to_string(step.angle) + ", scale " + std::to_string(step.scale));
      roto.frame = GFixed::FromInt(step.frame);
      roto.angle = step.angle;
      roto.scale = step.scale;
      roto.colourTable = step.table;
      roto.Update();
      // The direct drawing redraws on every turn: it draws no angle other
      // than a small one.
      EXPECT_EQ(roto.drawnFrame.ToInt() == -1, step.redrawn || !cached);
      if (cached) {
        ASSERT_NE(roto.cachedImage, nullptr);
        EXPECT_EQ(CacheDifference(roto, *frames.Image(step.frame)), "");
      }
      roto.drawnFrame = roto.frame;
      roto.drawnColourTable = roto.colourTable;
    }
  }
}

// The cache is resampled only when a draw shows some of it. A sprite
// changed over frames that draw none of it (hidden, off the screen, drawn
// by the layer's own blits of its frame, or at a refused scale), shrinking,
// growing and changing its frame and colour table meanwhile, shows on the
// next frame that draws it exactly what a new sprite of the same settings
// shows, and its cache holds what a fresh resampling gives. The colour
// table is the one the update saw, also when the owner changes it before
// the drawing.
TEST(RotoSprite, ResamplingLeftToTheDrawShowsWhatResamplingAtOnceShows) {
  Frames frames(9);
  const int first = frames.Add(30, 30, 2), second = frames.Add(26, 34, 3), values = frames.Add(30, 30, 10),
            opaque = frames.Add(20, 24, 0);
  uint32_t tables[2][256];
  for (int i = 0; i < 256; ++i) {
    tables[0][i] = static_cast<uint32_t>(i * 0x010203);
    tables[1][i] = static_cast<uint32_t>((255 - i) * 0x030102);
  }
  enum Shown { kDrawn, kHidden, kOffScreen, kBlitted };
  const struct {
    int frame;
    float angle, scale;
    const uint32_t* table;
    Shown shown;
    const uint32_t* tableAfterUpdate;  // set between the update and the drawing
  } steps[] = {
      {first, 30, 0.9f, nullptr, kDrawn, nullptr},       {first, 40, 0.8f, nullptr, kHidden, nullptr},
      {first, 50, 0.5f, nullptr, kHidden, nullptr},      {first, 55, 0.4f, nullptr, kDrawn, nullptr},
      {first, 80, 1.6f, nullptr, kOffScreen, nullptr},   {second, 90, 0.7f, nullptr, kOffScreen, nullptr},
      {second, 95, 0.6f, nullptr, kDrawn, nullptr},      {values, 95, 0.6f, tables[0], kBlitted, nullptr},
      {values, 120, 1.1f, tables[1], kHidden, nullptr},  {values, 121, 1.0f, tables[0], kDrawn, tables[1]},
      {values, 140, 0.005f, tables[1], kDrawn, nullptr}, {first, 200, 0.3f, nullptr, kHidden, nullptr},
      {opaque, 10, 0.9f, nullptr, kOffScreen, nullptr},  {opaque, 11, 0.9f, nullptr, kDrawn, nullptr},
      {first, 300, 1.2f, nullptr, kBlitted, nullptr},    {first, 301, 0.5f, nullptr, kDrawn, nullptr},
  };
  GRotoSprite roto;
  roto.SetBitmapStore(frames.store.get());
  Screen screen(frames.store.get(), 60, 60, 0x406080);
  screen.layer.AddSprite(&roto);
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.frame) + " at " + std::to_string(step.angle) + ", scale " +
                 std::to_string(step.scale) + ", shown " + std::to_string(step.shown));
    roto.frame = GFixed::FromInt(step.frame);
    roto.angle = step.angle;
    roto.scale = step.scale;
    roto.colourTable = step.table;
    roto.visible = step.shown == kHidden ? 0 : 1;
    roto.drawMode = step.shown == kBlitted ? dmPlaneAlpha : dmSelfDrawn;
    const int at = step.shown == kOffScreen ? 200 : 30;
    roto.SetPosition(GFixed::FromInt(at), GFixed::FromInt(at));
    screen.layer.Update();
    if (step.tableAfterUpdate != nullptr) roto.colourTable = step.tableAfterUpdate;
    screen.layer.Render(screen.rect, 0, 0);
    if (step.shown != kDrawn) continue;
    GRotoSprite fresh;
    fresh.SetBitmapStore(frames.store.get());
    fresh.frame = roto.frame;
    fresh.angle = step.angle;
    fresh.scale = step.scale;
    fresh.colourTable = step.table;
    fresh.visible = 1;
    fresh.SetPosition(roto.x, roto.y);
    Screen once(frames.store.get(), 60, 60, 0x406080);
    once.layer.AddSprite(&fresh);
    once.rect.Set(0, 0, 59, 59);
    once.layer.Update();
    once.layer.Render(once.rect, 1, 0);
    ASSERT_EQ(Pixels(*screen.surface), Pixels(*once.surface));
    roto.colourTable = step.table;
    ASSERT_NE(roto.cachedImage, nullptr);
    EXPECT_EQ(CacheDifference(roto, *frames.Image(step.frame)), "");
  }
}

// A sprite at no angle and at scale 1.0 draws exactly what a plane-and-alpha
// sprite draws at its rectangle, mirrored or not.
TEST(RotatedSprites, UntransformedDrawsLikeAPlaneAlphaSprite) {
  Frames frames(5);
  const int frame = frames.Add(14, 10, 3);
  // The rotated sprites cover one column and row less than the image: a
  // transparent ring makes the difference invisible, mirrored or not.
  uint8_t* plane = frames.Image(frame)->GetPlane();
  for (int y = 0; y < 10; ++y) plane[y * 14] = plane[y * 14 + 13] = 255;
  std::memset(plane, 255, 14);
  std::memset(plane + 9 * 14, 255, 14);
  for (uint8_t mirror = 0; mirror < 4; ++mirror) {
    SCOPED_TRACE(static_cast<int>(mirror));
    GSprite plain;
    GRotoSprite roto;
    roto.cacheEnabled = 0;
    GRotatingSprite rotating;
    rotating.SetSource(frames.store.get());
    roto.SetBitmapStore(frames.store.get());
    plain.drawMode = dmPlaneAlpha;
    plain.alignment = 1;
    std::vector<uint8_t> shown[3];
    GSprite* sprites[3] = {&plain, &roto, &rotating};
    for (int i = 0; i < 3; ++i) {
      GSprite& s = *sprites[i];
      s.frame = GFixed::FromInt(frame);
      s.SetPosition(GFixed::FromInt(20), GFixed::FromInt(15));
      s.visible = 1;
      s.alpha = 200;
      s.mirror = mirror;
      Screen screen(frames.store.get(), 40, 30, 0x336699);
      screen.layer.AddSprite(&s);
      ASSERT_TRUE(screen.Frame());
      shown[i] = Pixels(*screen.surface);
    }
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
  }
}

// What the transformed sprite draws for settings the drawing refuses.
TEST(RotoSprite, DrawsNothingWhereItCannot) {
  Frames frames(6);
  const int colour = frames.Add(12, 12, 0), planeImage = frames.Add(12, 12, 2);
  // Colour-table values are no colours to draw without a table.
  const int values = frames.Add(12, 12, 12);
  const struct {
    const char* name;
    int frame;
    int cache;
    float scale;
    float angle;
    int subPixelFraction;
    bool draws;
  } cases[] = {
      {"direct, turned", planeImage, 0, 1, 30, 0, true},
      {"direct, scale refused", planeImage, 0, 0.01f, 30, 0, false},
      {"direct, untransformed at scale 0", planeImage, 0, 0, 0, 0, false},
      {"direct colour-table values, turned", values, 0, 1, 30, 0, false},
      {"direct colour-table values, untransformed", values, 0, 1, 0, 0, false},
      {"cached opaque", colour, 1, 1, 30, 0, true},
      {"cached opaque at a fraction", colour, 1, 1, 30, 100, false},
      {"cached plane at a fraction", planeImage, 1, 1, 30, 100, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GRotoSprite s;
    s.SetBitmapStore(frames.store.get());
    s.frame = GFixed::FromInt(c.frame);
    s.SetPosition(GFixed::FromRaw(20 * 256 + c.subPixelFraction), GFixed::FromInt(20));
    s.subPixel = c.subPixelFraction != 0;
    s.visible = 1;
    s.cacheEnabled = c.cache;
    s.scale = c.scale;
    s.angle = c.angle;
    Screen screen(frames.store.get(), 40, 40, 0x123456);
    screen.layer.AddSprite(&s);
    screen.Frame();
    const std::vector<uint8_t> blank = Pixels(*layertest::MakeSurface(40, 40, 0x123456));
    EXPECT_EQ(Pixels(*screen.surface) != blank, c.draws);
  }
}

// A random scene of both sprites, changed a little every frame.
class Scene {
 public:
  explicit Scene(uint32_t seed) : frames(seed), rng(seed) {
    for (int i = 0; i < 3; ++i)
      planeFrames.push_back(frames.Add(3 + rng() % 20, 3 + rng() % 20, 2 + rng() % 2));
    anyFrames = planeFrames;
    anyFrames.push_back(frames.Add(4 + rng() % 10, 4 + rng() % 10, 0));
    anyFrames.push_back(frames.Add(4 + rng() % 10, 4 + rng() % 10, 12));
    for (auto& table : tables) {
      for (uint32_t& entry : table) entry = rng() & 0xFFFFFF;
    }
    for (int i = 0; i < 12; ++i) {
      auto roto = std::make_unique<GRotoSprite>();
      roto->SetBitmapStore(frames.store.get());
      roto->alignment = static_cast<uint8_t>(rng() % 3);
      Randomise(*roto);
      sprites.emplace_back(std::move(roto));
      auto rotating = std::make_unique<GRotatingSprite>();
      rotating->SetSource(frames.store.get());
      Randomise(*rotating);
      sprites.emplace_back(std::move(rotating));
    }
  }

  void Step() {
    for (int n = 1 + rng() % 4; n > 0; --n) {
      GSprite* s = sprites[rng() % sprites.size()].get();
      if (auto* roto = dynamic_cast<GRotoSprite*>(s)) Change(*roto);
      if (auto* rotating = dynamic_cast<GRotatingSprite*>(s)) Change(*rotating);
    }
  }

  // Every sprite anew, as its owner set it, never drawn.
  std::vector<std::unique_ptr<GSprite>> FreshCopies() const {
    std::vector<std::unique_ptr<GSprite>> out;
    for (const auto& s : sprites) {
      if (auto* roto = dynamic_cast<GRotoSprite*>(s.get())) {
        auto copy = std::make_unique<GRotoSprite>();
        CopyOwned(*roto, *copy);
        copy->SetBitmapStore(roto->bitmapStore);
        copy->cacheEnabled = roto->cacheEnabled, copy->additive = roto->additive;
        copy->angle = roto->angle, copy->scale = roto->scale;
        copy->scaleX = roto->scaleX, copy->scaleY = roto->scaleY;
        copy->pivotOffsetX = roto->pivotOffsetX, copy->pivotOffsetY = roto->pivotOffsetY;
        out.emplace_back(std::move(copy));
      } else {
        auto* rotating = static_cast<GRotatingSprite*>(s.get());
        auto copy = std::make_unique<GRotatingSprite>();
        CopyOwned(*rotating, *copy);
        copy->SetSource(rotating->imageSource);
        copy->additive = rotating->additive, copy->cacheMode = rotating->cacheMode;
        copy->smooth = rotating->smooth, copy->transformOn = rotating->transformOn;
        copy->angle = rotating->angle, copy->scale = rotating->scale;
        copy->xScale = rotating->xScale, copy->yScale = rotating->yScale;
        out.emplace_back(std::move(copy));
      }
    }
    return out;
  }

  Frames frames;
  std::vector<std::unique_ptr<GSprite>> sprites;

 private:
  static void CopyOwned(const GSprite& from, GSprite& to) {
    to.alignment = from.alignment, to.visible = from.visible, to.subPixel = from.subPixel;
    to.alpha = from.alpha, to.frame = from.frame, to.x = from.x, to.y = from.y;
    to.colourTable = from.colourTable, to.mirror = from.mirror;
  }

  void Common(GSprite& s, const std::vector<int>& frameChoice) {
    s.visible = rng() % 5 != 0;
    s.alpha = rng() % 3 == 0 ? 255 : static_cast<uint8_t>(rng());
    s.frame = GFixed::FromInt(frameChoice[rng() % frameChoice.size()]);
    s.x = GFixed::FromRaw(static_cast<int32_t>(rng() % (200 * 256)) - 20 * 256);
    s.y = GFixed::FromRaw(static_cast<int32_t>(rng() % (150 * 256)) - 20 * 256);
    s.subPixel = rng() % 4 == 0;
    s.mirror = static_cast<uint8_t>(rng() % 5);
    s.colourTable = tables[rng() % 2];
  }

  void Randomise(GRotoSprite& s) {
    Common(s, anyFrames);
    s.cacheEnabled = rng() % 2;
    s.additive = rng() % 3 == 0;
    s.angle = rng() % 4 == 0 ? 0.0f : static_cast<float>(rng() % 7200) / 10 - 360;
    s.scale = rng() % 8 == 0 ? 0.005f : rng() % 4 == 0 ? 1.0f : 0.5f + static_cast<float>(rng() % 200) / 100;
    s.scaleX = rng() % 2 ? 1.0f : 0.5f + static_cast<float>(rng() % 150) / 100;
    s.scaleY = rng() % 2 ? 1.0f : 0.5f + static_cast<float>(rng() % 150) / 100;
    s.pivotOffsetX = static_cast<int>(rng() % 5) - 2;
    s.pivotOffsetY = static_cast<int>(rng() % 5) - 2;
  }

  void Randomise(GRotatingSprite& s) {
    Common(s, planeFrames);
    s.cacheMode = rng() % 2;
    s.additive = rng() % 3 == 0;
    s.smooth = rng() % 2;
    s.transformOn = rng() % 6 != 0;
    s.angle = rng() % 4 == 0 ? 0 : static_cast<int>(rng() % 1080) - 360;
    s.scale = rng() % 4 == 0 ? 256 : 128 + static_cast<int>(rng() % 400);
    s.xScale = rng() % 2 ? 256 : 128 + static_cast<int>(rng() % 300);
    s.yScale = rng() % 2 ? 256 : 128 + static_cast<int>(rng() % 300);
  }

  // A few values changed; what the change test cannot see (the flags, the
  // pivot) is signalled by the owner as for any sprite.
  template <typename Sprite>
  void Change(Sprite& s) {
    Sprite fresh;
    Randomise(fresh);
    switch (rng() % 6) {
      case 0:
        s.angle = fresh.angle;
        break;
      case 1:
        s.scale = fresh.scale;
        break;
      case 2:
        s.x = GFixed::FromRaw(s.x.raw + static_cast<int32_t>(rng() % 1024) - 512);
        s.y = fresh.y;
        break;
      case 3:
        s.visible = !s.visible;
        s.alpha = fresh.alpha;
        break;
      case 4:
        s.frame = fresh.frame;
        s.colourTable = fresh.colourTable;
        break;
      default:
        Randomise(s);
        s.drawnFrame = GFixed::FromInt(-1);
        break;
    }
  }

  std::vector<int> planeFrames, anyFrames;
  std::mt19937 rng;
  uint32_t tables[2][256];
};

constexpr uint32_t kFill = 0x204060;

// Empty when equal, else the first pixel that differs.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  for (size_t i = 0; i + 2 < got.size() && i + 2 < want.size(); i += 3) {
    if (std::memcmp(&got[i], &want[i], 3) != 0) return "pixel " + std::to_string(i / 3);
  }
  return got.size() == want.size() ? "" : "sizes differ";
}

std::vector<uint8_t> FullRedraw(const Scene& scene) {
  Screen screen(scene.frames.store.get(), 180, 130, kFill);
  const auto copies = scene.FreshCopies();
  for (const auto& s : copies) screen.layer.AddSprite(s.get());
  screen.Frame();
  return Pixels(*screen.surface);
}

TEST(RotatedSprites, IncrementalRedrawEqualsFullRedraw) {
  for (uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    Scene scene(seed);
    Screen screen(scene.frames.store.get(), 180, 130, kFill);
    for (const auto& s : scene.sprites) ASSERT_EQ(screen.layer.AddSprite(s.get()), 1);
    for (int frame = 0; frame < 80; ++frame) {
      screen.Frame();
      ASSERT_EQ(FirstDifference(Pixels(*screen.surface), FullRedraw(scene)), "") << "frame " << frame;
      scene.Step();
    }
  }
}

}  // namespace rotated_sprite_test
