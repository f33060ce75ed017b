// A random scene redrawn incrementally, frame after frame, must show exactly
// what a full redraw of the same sprites shows: also when the bottom sprites
// stand still long enough for the layer to keep them in its still base, and
// when one of them then changes; also when hidden sprites are parked, which
// the layer passes over.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/math/GFixed.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GBlitter.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"
#include "tests/graphics/LayerSurfaces.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
constexpr int kFrames = 200;
constexpr int kSprites = 40;
constexpr uint32_t kSceneFillColour = 0x4080C0;

// Images of one kind and the modes a sprite may draw them in. Sub-pixel
// sprites use images whose outer ring leaves the target unchanged (plane
// 255, or 0 for lightening), as images made for sub-pixel drawing do: that
// ring is drawn outside the sprite's rectangle.
struct Kind {
  std::vector<uint8_t> types;
  std::vector<uint8_t> modes;
  std::vector<uint8_t> subPixelModes;
  int ring;  // plane byte of the outer ring, or -1
};

const Kind kKinds[] = {
    {{0, 1, 7, 8}, {6, 0, 1, 7, 8}, {}, -1},
    {{2, 3}, {6, 0, 1, 2, 3, 7, 8, 13, 14}, {6, 2, 3, 14}, 255},
    {{14}, {13}, {13}, 0},
    {{12, 10}, {10, 12}, {10, 12}, 255},
    {{16, 17, 18, 19}, {6, 16, 17, 18, 19}, {}, -1},
    {{20, 21}, {6, 16, 17, 18, 19, 20, 21}, {}, -1},
};
constexpr int kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

using layertest::Pixels;
using layertest::SurfacePtr;

SurfacePtr MakeSurface(uint32_t colour) { return layertest::MakeSurface(kWidth, kHeight, colour); }

// Empty when the two pictures are equal, else where they first differ.
std::string FirstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  for (size_t i = 0; i < got.size() && i < want.size(); i += 3) {
    if (std::memcmp(&got[i], &want[i], 3) != 0) {
      const size_t pixel = i / 3;
      char text[96];
      std::snprintf(text, sizeof text, "pixel (%zu, %zu): %02x%02x%02x instead of %02x%02x%02x",
                    pixel % kWidth, pixel / kWidth, got[i + 2], got[i + 1], got[i], want[i + 2], want[i + 1],
                    want[i]);
      return text;
    }
  }
  return got.size() == want.size() ? "" : "sizes differ";
}

template <class T>
const T& Pick(std::mt19937& rng, const std::vector<T>& items) {
  return items[rng() % items.size()];
}

// Plane bytes favour the values the blend rules treat apart.
uint8_t RandomPlaneByte(std::mt19937& rng) {
  const uint32_t r = rng() % 4;
  return r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(rng());
}

struct SpriteState {
  int kind;
  bool subPixel;
};

class LayerScene {
 public:
  // The first `still` sprites above the backdrop change only on every 60th
  // step. With `parking`, sprites are hidden by parking and shown again by
  // unparking.
  LayerScene(uint32_t seed, bool background, int still = 0, bool parking = false)
      : rng(seed), still(still), parking(parking) {
    for (int kind = 0; kind < kKindCount; ++kind) {
      for (int i = 0; i < 3; ++i) imagesOf[kind].push_back(MakeImage(kind));
    }
    for (auto& table : tables) {
      for (uint32_t& entry : table) entry = rng();
    }
    if (background) {
      backdrop = MakeBackground();
      auto s = std::make_unique<GSprite>();
      s->frame = GFixed::FromInt(backdrop);
      s->drawMode = 0;
      s->visible = 1;
      s->x = s->y = GFixed::FromInt(0);
      sprites.push_back(std::move(s));
      states.push_back({-1, false});
    }
    for (int i = 0; i < kSprites; ++i) AddRandomSprite();
  }

  // A few random changes to random sprites.
  void Step() {
    const size_t bottom = backdrop >= 0 ? 1 : 0;
    const bool stir = ++steps % 60 == 0;
    const size_t first = stir ? bottom : bottom + still, count = stir && still > 0 ? still : sprites.size() - first;
    const int changes = 1 + rng() % 5;
    for (int i = 0; i < changes; ++i) {
      const size_t index = first + rng() % count;
      Change(*sprites[index], states[index]);
    }
  }

  // Moves a random sprite above the backdrop to the top of the order, as a
  // changed sprite; the caller moves it in the layer's list.
  GSprite* RaiseRandom() {
    const size_t bottom = backdrop >= 0 ? 1 : 0;
    const size_t index = bottom + rng() % (sprites.size() - bottom);
    std::rotate(sprites.begin() + static_cast<std::ptrdiff_t>(index),
                sprites.begin() + static_cast<std::ptrdiff_t>(index) + 1, sprites.end());
    std::rotate(states.begin() + static_cast<std::ptrdiff_t>(index),
                states.begin() + static_cast<std::ptrdiff_t>(index) + 1, states.end());
    Force(*sprites.back());
    return sprites.back().get();
  }

  // A fresh copy of every sprite as its owner set it, never drawn.
  std::vector<std::unique_ptr<GSprite>> FreshCopies() const {
    std::vector<std::unique_ptr<GSprite>> out;
    for (const auto& s : sprites) {
      auto copy = std::make_unique<GSprite>();
      copy->alignment = s->alignment;
      copy->visible = s->visible;
      copy->drawMode = s->drawMode;
      copy->subPixel = s->subPixel;
      copy->alpha = s->alpha;
      copy->frame = s->frame;
      copy->x = s->x;
      copy->y = s->y;
      copy->colourTable = s->colourTable;
      copy->mirror = s->mirror;
      out.push_back(std::move(copy));
    }
    return out;
  }

  std::unique_ptr<GBitmapStore> store{GBitmapStore::CreateEmpty(64)};
  std::vector<std::unique_ptr<GSprite>> sprites;

 private:
  int MakeImage(int kind) {
    const Kind& k = kKinds[kind];
    const uint8_t type = Pick(rng, k.types);
    const int minimum = k.ring >= 0 ? 3 : 1;
    const int w = minimum + rng() % 24, h = minimum + rng() % 24;
    const bool oneByte = type == 10 || type == 12;
    GMemBlock* pixels = oneByte ? GMemBlock::Create(static_cast<size_t>(w) * (h + 1) + 1, nullptr) : nullptr;
    GMemBlock* plane = oneByte ? GMemBlock::Create(GImage::PlaneBlockSize(w, h), nullptr) : nullptr;
    const int slot =
        store->PutImage(static_cast<int16_t>(w), static_cast<int16_t>(h), 0, type, pixels, plane, -1);
    GImage& image = *store->GetSlots()->GetImage(slot);
    if (uint8_t* p = image.GetPlane()) {
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const bool ring = x == 0 || y == 0 || x == w - 1 || y == h - 1;
          p[y * w + x] = ring && k.ring >= 0 ? static_cast<uint8_t>(k.ring) : RandomPlaneByte(rng);
        }
      }
    }
    if (uint8_t* p = image.GetPixels()) {
      const bool indexed = type >= 16;
      const size_t offset = indexed ? GImage::kIndexedHeaderSize : 0;
      if (indexed) {
        for (int i = 0; i < 256 * 3; ++i) p[2 + i] = static_cast<uint8_t>(rng() % 4 * 85);
      }
      const int bytes = w * h * (indexed || oneByte ? 1 : 3);
      for (int i = 0; i < bytes; ++i)
        p[offset + i] = static_cast<uint8_t>(indexed || oneByte ? rng() : rng() % 4 * 85);
      const uint8_t* colour = indexed ? p + 2 + 3 * p[offset] : p;
      image.colourKey = colour[0] | colour[1] << 8 | colour[2] << 16;
    }
    return store->GetFixedCount() + slot;
  }

  int MakeBackground() {
    const int slot = store->PutImage(kWidth, kHeight, 0, 0, nullptr, nullptr, -1);
    uint8_t* p = store->GetSlots()->GetImage(slot)->GetPixels();
    for (int i = 0; i < kWidth * kHeight * 3; ++i) p[i] = static_cast<uint8_t>(i * 7 + i / 600);
    return store->GetFixedCount() + slot;
  }

  void AddRandomSprite() {
    SpriteState state{static_cast<int>(rng() % kKindCount), false};
    state.subPixel = !kKinds[state.kind].subPixelModes.empty() && rng() % 2 == 0;
    auto s = std::make_unique<GSprite>();
    s->visible = 1;
    s->frame = GFixed::FromInt(Pick(rng, imagesOf[state.kind]));
    s->drawMode = Pick(rng, Modes(state));
    s->subPixel = state.subPixel;
    s->alpha = static_cast<uint8_t>(rng());
    s->colourTable = tables[0];
    Move(*s);
    sprites.push_back(std::move(s));
    states.push_back(state);
  }

  const std::vector<uint8_t>& Modes(const SpriteState& state) const {
    return state.subPixel ? kKinds[state.kind].subPixelModes : kKinds[state.kind].modes;
  }

  void Move(GSprite& s) {
    s.x = GFixed::FromRaw(static_cast<int32_t>(rng() % ((kWidth + 40) * 256)) - 30 * 256);
    s.y = GFixed::FromRaw(static_cast<int32_t>(rng() % ((kHeight + 40) * 256)) - 30 * 256);
  }

  void Change(GSprite& s, const SpriteState& state) {
    static constexpr uint8_t kAlignments[] = {0, 1, 2, 3, 4, 7};
    switch (rng() % 9) {
      case 0:
        Move(s);
        break;
      case 1:  // a small step, often less than a pixel
        s.x = GFixed::FromRaw(s.x.raw + static_cast<int32_t>(rng() % 512) - 256);
        break;
      case 2:
        if (!parking) {
          s.visible = !s.visible;
        } else if (s.visible) {
          s.Park();
        } else {
          s.Unpark();
          s.visible = 1;
        }
        break;
      case 3:
        s.alpha = static_cast<uint8_t>(rng());
        break;
      case 4:
        s.mirror = static_cast<uint8_t>(rng() % 5);
        break;
      case 5:
        s.colourTable = rng() % 4 == 0 ? nullptr : tables[rng() % 3];
        break;
      case 6:
        s.frame = GFixed::FromRaw(Pick(rng, imagesOf[state.kind]) * 256 + static_cast<int32_t>(rng() % 256));
        break;
      case 7:
        s.drawMode = Pick(rng, Modes(state));
        Force(s);
        break;
      default:
        s.alignment = kAlignments[rng() % 6];
        Force(s);
        break;
    }
  }

  // The change test does not look at the mode or the alignment: an owner
  // that changes them makes the sprite count as changed, as for any other
  // change of its picture.
  static void Force(GSprite& s) { s.drawnFrame = GFixed::FromInt(-1); }

  std::mt19937 rng;
  std::vector<int> imagesOf[kKindCount];
  uint32_t tables[3][256];
  int backdrop = -1;
  std::vector<SpriteState> states;
  size_t still;
  bool parking;
  int steps = 0;
};

struct Lists {
  std::unique_ptr<GSpriteList> sprites{GSpriteList::Create(256)};
  std::unique_ptr<GDirtyRectList> dirty{GDirtyRectList::Create(10000)};
};

// What the scene shows when every sprite is drawn at once onto the bare
// background.
std::vector<uint8_t> FullRedraw(const LayerScene& scene, const GSpriteLayer& settings) {
  SurfacePtr surface = MakeSurface(settings.fillColour);
  Lists lists;
  GSpriteLayer layer;
  layer.AttachSurface(surface.get(), scene.store.get(), lists.sprites.get(), lists.dirty.get());
  const auto copies = scene.FreshCopies();
  for (const auto& s : copies) layer.AddSprite(s.get());
  GRect rect;
  layer.Render(rect, 0, 0);
  return Pixels(*surface);
}

struct Background {
  const char* name;
  bool fill;  // the layer's fill, else an opaque sprite below all others
  int still;  // sprites above the background that change only now and then
};

void PrintTo(const Background& background, std::ostream* out) { *out << background.name; }

class IncrementalRedraw : public ::testing::TestWithParam<Background> {};

TEST_P(IncrementalRedraw, EqualsFullRedrawAfterEveryFrame) {
  const Background& background = GetParam();
  LayerScene scene(20240611, !background.fill, background.still);
  SurfacePtr surface = MakeSurface(0);
  Lists lists;
  GSpriteLayer layer;
  layer.AttachSurface(surface.get(), scene.store.get(), lists.sprites.get(), lists.dirty.get());
  layer.fill = background.fill ? 1 : 0;
  layer.fillColour = kSceneFillColour;
  for (const auto& s : scene.sprites) ASSERT_EQ(layer.AddSprite(s.get()), 1);
  // The first pass covers the whole screen.
  GRect rect(0, 0, kWidth - 1, kHeight - 1);
  ASSERT_TRUE(layer.Render(rect, 1, 0));
  int based = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    ASSERT_EQ(FirstDifference(Pixels(*surface), FullRedraw(scene, layer)), "") << "frame " << frame;
    scene.Step();
    layer.Render(rect, 0, 0);
    based += layer.StillBaseSize() > 0 ? 1 : 0;
  }
  // The bottom that stood still was kept a good part of the time.
  if (background.still > 0) {
    EXPECT_GT(based, kFrames / 4);
  }
  const std::vector<uint8_t> last = Pixels(*surface);
  ASSERT_EQ(FirstDifference(last, FullRedraw(scene, layer)), "");
  // Redrawing everything over itself changes nothing.
  for (const auto& s : scene.sprites) s->drawnFrame = GFixed::FromInt(-10);
  layer.Render(rect, 0, 0);
  EXPECT_EQ(FirstDifference(Pixels(*surface), last), "");
}

// Two screens that take turns share one still picture: each still draws what
// its own sprites show, and keeps its base now and then.
TEST(StillBase, LayersTakingTurnsEachShowTheirOwnSprites) {
  LayerScene scenes[2] = {LayerScene(7, true, 12), LayerScene(8, true, 12)};
  SurfacePtr surfaces[2] = {MakeSurface(0), MakeSurface(0)};
  Lists lists[2];
  GSpriteLayer layers[2];
  for (int i = 0; i < 2; ++i) {
    layers[i].AttachSurface(surfaces[i].get(), scenes[i].store.get(), lists[i].sprites.get(), lists[i].dirty.get());
    for (const auto& s : scenes[i].sprites) ASSERT_EQ(layers[i].AddSprite(s.get()), 1);
  }
  GRect rect(0, 0, kWidth - 1, kHeight - 1);
  int based[2] = {0, 0};
  for (int frame = 0; frame < kFrames; ++frame) {
    // One screen renders for a stretch, then the other.
    const int i = frame / 45 % 2;
    layers[i].Render(rect, frame < 2 ? 1 : 0, 0);
    ASSERT_EQ(FirstDifference(Pixels(*surfaces[i]), FullRedraw(scenes[i], layers[i])), "") << "frame " << frame;
    based[i] += layers[i].StillBaseSize() > 0 ? 1 : 0;
    scenes[i].Step();
  }
  EXPECT_GT(based[0], 0);
  EXPECT_GT(based[1], 0);
}

// Parked sprites show again when unparked, at their place in the order,
// also after sprites below them left the list or came back on top.
TEST(ParkedSprites, EqualFullRedrawAfterEveryFrame) {
  LayerScene scene(4242, true, 0, true);
  SurfacePtr surface = MakeSurface(0);
  Lists lists;
  GSpriteLayer layer;
  layer.AttachSurface(surface.get(), scene.store.get(), lists.sprites.get(), lists.dirty.get());
  for (const auto& s : scene.sprites) ASSERT_EQ(layer.AddSprite(s.get()), 1);
  GRect rect(0, 0, kWidth - 1, kHeight - 1);
  int parked = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    layer.Render(rect, frame == 0 ? 1 : 0, 0);
    ASSERT_EQ(FirstDifference(Pixels(*surface), FullRedraw(scene, layer)), "") << "frame " << frame;
    for (const auto& s : scene.sprites) parked += s->parked != 0 && s->drawnVisible == 0 ? 1 : 0;
    scene.Step();
    if (frame % 7 == 3) {
      GSprite* raised = scene.RaiseRandom();
      layer.RemoveSprite(raised);
      layer.AddSprite(raised);
    }
  }
  // Parked sprites were there to pass over.
  EXPECT_GT(parked, kFrames);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, IncrementalRedraw,
                         ::testing::Values(Background{"Fill", true, 0}, Background{"OpaqueSprite", false, 0},
                                           Background{"FillUnderStillSprites", true, 12},
                                           Background{"OpaqueSpriteUnderStillSprites", false, 12}),
                         [](const ::testing::TestParamInfo<Background>& info) { return info.param.name; });

}  // namespace
