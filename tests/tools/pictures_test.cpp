// The pictures of the built game folder, read back through the game's own
// readers: bitmap stores, the game configuration with its bubbles and their
// animations, resource loaders, the font cutter and the sprite layer.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text/GString.h"
#include "game/balls/GBall.h"
#include "game/config/GGameConfig.h"
#include "game/balls/GSpritePool.h"
#include "graphics/anim/GNamedKeyFrameAnimator.h"
#include "graphics/font/GBmpFont.h"
#include "graphics/font/GCharMap.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/ResourceImageLoaders.h"
#include "graphics/surface/GImage.h"
#include "tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string kGame = QUORVEL_BINARY_DIR "/game";

// Makes the game folder the working folder, as the game runs.
class InGameFolder {
 public:
  InGameFolder() : previous_(fs::current_path()) { fs::current_path(kGame); }
  ~InGameFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

std::string BubbleFolder(int skin) { return "800x600/Game/Skin" + std::to_string(skin); }
std::string InterfaceFolder(int skin) { return "800x600/Interface/Skin" + std::to_string(skin); }
std::string ParticleFolder(int skin) { return InterfaceFolder(skin) + "/PARTICLES"; }
const char* const kCommonFolder = "800x600/Interface/common_skin";

std::unique_ptr<GBitmapStore> Load(const std::string& folder) {
  return std::unique_ptr<GBitmapStore>(GBitmapStore::Create(folder.c_str(), 16, 0));
}

// The image `offset` places after the one named, or null.
const GImage* Frame(const GBitmapStore& store, const char* name, int offset = 0) {
  const int index = store.FindByName(name, 0, -1);
  return index < 0 ? nullptr : store.GetImage(index + offset);
}

// Every bubble set of every skin, as the game selects it: the graphics file
// names images that the reloaded range holds, with planes, and the clips
// of its animations run as a bubble needs them.
TEST(Pictures, BubbleSetsPlayThroughTheGameConfiguration) {
  InGameFolder inGame;
  std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(kCommonFolder, 16, 3600));
  ASSERT_NE(store, nullptr);
  GGameConfig config;
  config.SetDefaultConstants(store.get());
  for (int skin = 1; skin <= 3; ++skin) config.skinPaths.Append(new GWideString(BubbleFolder(skin).c_str()));
  const int16_t counts[] = {8, 8};
  GSpritePool pool;
  pool.Create(2, counts);
  GBallFactory factory;
  factory.Init(nullptr, &config, &pool);

  for (int16_t skin = 0; skin < 3; ++skin)
    for (int16_t set = 0; set < 8; ++set)
      for (int graphics = 1; graphics <= 2; ++graphics) {
        SCOPED_TRACE("skin " + std::to_string(skin + 1) + " set " + std::to_string(set) + " graphics " +
                     std::to_string(graphics));
        config.SelectGraphics(skin, set, graphics, set == 0 && graphics == 1);
        const int side = graphics == 1 ? 40 : 20;
        ASSERT_GE(config.GetShadowFrame(), 1000);
        ASSERT_NE(config.GetShadowAnimation(), nullptr);
        for (int colour = 0; colour < 6; ++colour) {
          const int base = config.GetBubbleBitmap(colour);
          ASSERT_GE(base, 1000) << "colour " << colour;
          ASSERT_NE(config.GetBubbleAnimation(colour), nullptr);
          for (int offset = 0; offset < 7; ++offset) {
            const GImage* image = store->GetImage(base + offset);
            ASSERT_NE(image, nullptr) << "frame " << offset;
            EXPECT_NE(image->GetPlane(), nullptr);
          }
          EXPECT_EQ(store->GetImage(base)->width, side);

          std::unique_ptr<GBall> ball(factory.Create(static_cast<int16_t>(colour)));
          ASSERT_NE(ball->animator->GetSprite(), nullptr);
          const GSprite& sprite = *ball->animator->GetSprite();
          ball->SetPosition(GFixed::FromInt(200), GFixed::FromInt(100));
          ball->SetState(bsAppearing);
          for (int i = 0; i < 10 && ball->GetState() == bsAppearing; ++i) ball->Update();
          EXPECT_EQ(ball->GetState(), bsDefault);

          // Holding: the sprite keeps the bubble image, opaque, and follows
          // the bubble when the field moves it.
          ball->SetPosition(GFixed::FromInt(230), GFixed::FromInt(140));
          for (int i = 0; i < 3; ++i) ball->Update();
          EXPECT_EQ(sprite.frame.ToInt(), base);
          EXPECT_EQ(sprite.alpha, 255);
          EXPECT_EQ(sprite.x.ToInt(), 230);
          EXPECT_EQ(sprite.y.ToInt(), 140);

          // Highlight pulses between its two frames and holds.
          ball->SetState(bsHighlighted);
          std::set<int> frames;
          for (int i = 0; i < 30; ++i) {
            ball->Update();
            frames.insert(sprite.frame.ToInt() - base);
          }
          EXPECT_EQ(frames, (std::set<int>{5, 6}));
          EXPECT_EQ(ball->GetState(), bsHighlighted);

          // Dropping falls well below its place and finishes.
          ball->SetState(bsDropping);
          int lowest = 0;
          for (int i = 0; i < 60 && ball->GetState() == bsDropping; ++i) {
            ball->Update();
            lowest = std::max(lowest, sprite.y.ToInt());
          }
          EXPECT_EQ(ball->GetState(), bsFinished);
          EXPECT_GT(lowest, 140 + 4 * side);
        }
      }
}

struct Group {
  const char* name;
  int frames;
};

// Interface images the dialogs and the application name, with the frames
// that follow them; all of them carry a plane and every frame of a group
// has the group's size.
constexpr Group kInterfaceGroups[] = {
    {"BTN_L", 3},         {"BTN_M", 3},        {"BTN_S", 3},
    {"BTN_LEFT", 3},      {"BTN_RIGHT", 3},    {"BTN_UP", 3},
    {"BTN_DOWN", 3},      {"BTN_CLOSE", 3},    {"BTN_PLUS", 3},
    {"BTN_MENU", 3},      {"CHECKBOX", 6},     {"RADIO", 6},
    {"SLD_TRACK", 1},     {"SLD_THUMB", 1},    {"SLD_TRACK_A", 1},
    {"SLD_THUMB_A", 1},   {"SLDV_TRACK", 1},   {"SLDV_THUMB", 1},
    {"SLDV_TRACK_A", 1},  {"SLDV_THUMB_A", 1}, {"PB_BACK", 1},
    {"PB_BAR", 1},        {"PB_CAP1", 1},      {"PB_CAP2", 1},
    {"PB_FRONT", 1},      {"GAUGE_BACK", 1},   {"PANEL_FIELD", 1},
    {"PANEL_FIELD_S", 1}, {"PANEL_INFO", 1},   {"PANEL_AVATAR", 1},
    {"PANEL_EDIT", 1},    {"PANEL_LIST", 1},   {"PANEL_PREVIEW", 1},
    {"CARET", 1},         {"SKINPREV1", 1},    {"SKINPREV2", 1},
    {"SKINPREV3", 1},     {"FLOATB", 7},       {"SHOOTER", 1},
    {"CURSOR", 1},        {"AVATARS", 25},     {"INTRO_PROGRESS_BAR", 1},
};
constexpr Group kParticleGroups[] = {
    {"P_DISC", 7},  {"P_SPARK", 7},   {"P_STAR", 7},     {"P_RING", 6},      {"P_GLOW", 1},
    {"P_SHARD", 6}, {"P_TWINKLE", 8}, {"SHAPE_STAR", 1}, {"SHAPE_HEART", 1}, {"SHAPE_CIRCLE", 1},
};

void ExpectGroups(const GBitmapStore& store, const Group* groups, size_t count) {
  for (size_t g = 0; g < count; ++g) {
    const GImage* first = Frame(store, groups[g].name);
    ASSERT_NE(first, nullptr) << groups[g].name;
    for (int f = 0; f < groups[g].frames; ++f) {
      const GImage* image = Frame(store, groups[g].name, f);
      ASSERT_NE(image, nullptr) << groups[g].name << " frame " << f;
      EXPECT_NE(image->GetPlane(), nullptr) << groups[g].name << " frame " << f;
      if (groups[g].frames > 1 && std::string(groups[g].name) != "FLOATB") {
        EXPECT_TRUE(image->width == first->width && image->height == first->height)
            << groups[g].name << " frame " << f;
      }
    }
  }
}

// Everything loaded together for one skin: the names the program looks up
// are unique over the four folders, the folders stay in their index budgets.
TEST(Pictures, EachSkinHoldsEveryNamedImageOnceWithinItsBudget) {
  InGameFolder inGame;
  std::unique_ptr<GBitmapStore> common = Load(kCommonFolder);
  ASSERT_NE(common, nullptr);
  for (int skin = 1; skin <= 3; ++skin) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    std::unique_ptr<GBitmapStore> bubbles = Load(BubbleFolder(skin));
    std::unique_ptr<GBitmapStore> interface = Load(InterfaceFolder(skin));
    std::unique_ptr<GBitmapStore> particles = Load(ParticleFolder(skin));
    ASSERT_TRUE(bubbles && interface && particles);
    EXPECT_LE(bubbles->GetFixedCount(), 999);
    EXPECT_LE(interface->GetFixedCount(), 999);
    EXPECT_LE(particles->GetFixedCount(), 501);
    ExpectGroups(*interface, kInterfaceGroups, std::size(kInterfaceGroups));
    ExpectGroups(*particles, kParticleGroups, std::size(kParticleGroups));
    for (int set = 0; set < 8; ++set) EXPECT_NE(Frame(*bubbles, "BUBLESKINS", set), nullptr) << set;
    EXPECT_EQ(Frame(*interface, "AVATARS", 24)->width, 110);

    std::map<std::string, std::string> owner;
    for (const auto& [folder, store] : {std::pair{"common", common.get()},
                                        {"bubbles", bubbles.get()},
                                        {"interface", interface.get()},
                                        {"particles", particles.get()}}) {
      for (int i = 0; i < store->GetFixedCount(); ++i) {
        const GImage* image = store->GetImage(i);
        if (image == nullptr) continue;
        const std::string name = image->name;
        EXPECT_NE(name, "BGR_GRAY");
        EXPECT_TRUE(owner.emplace(name, folder).second) << name << " in " << folder << " and " << owner[name];
      }
    }
  }
}

// The backgrounds, through the loaders in the order the game tries them:
// full screens opaque, popups with a plane for their rounded corners.
TEST(Pictures, BackgroundsLoadThroughTheResourceLoaders) {
  InGameFolder inGame;
  struct Background {
    int number, width, height;
    bool plane;
  };
  constexpr Background kBackgrounds[] = {{1, 800, 600, false}, {2, 800, 600, false}, {3, 800, 600, false},
                                         {4, 400, 260, true},  {5, 520, 400, true},  {6, 640, 480, true},
                                         {7, 800, 600, false}, {8, 800, 600, false}};
  std::unique_ptr<GBitmapStore> store(GBitmapStore::CreateEmpty(4));
  for (int skin = 1; skin <= 3; ++skin)
    for (const Background& b : kBackgrounds) {
      SCOPED_TRACE("skin " + std::to_string(skin) + " Data" + std::to_string(b.number));
      const std::string folder = InterfaceFolder(skin);
      int32_t slot = -1;
      const bool loaded = LoadTgaImage(b.number, &slot, store.get(), folder.c_str()) ||
                          LoadJpmImage(b.number, &slot, store.get(), folder.c_str(), 219) ||
                          LoadJpegImage(b.number, &slot, store.get(), folder.c_str());
      ASSERT_TRUE(loaded);
      ASSERT_GE(slot, 0);
      const GImage* image = store->GetImage(store->GetFixedCount() + slot);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->width, b.width);
      EXPECT_EQ(image->height, b.height);
      EXPECT_EQ(image->GetPlane() != nullptr, b.plane);
      if (b.plane) {
        // Rounded corners: the corner pixel clear, the middle opaque.
        EXPECT_GT(image->GetPlane()[0], 200);
        EXPECT_LT(image->GetPlane()[(b.height / 2) * b.width + b.width / 2], 40);
      }
      store->FreeSlot(slot);
    }
}

// The gauge font's strip cuts into exactly an empty and a filled cell.
TEST(Pictures, GaugeStripCutsIntoAnEmptyAndAFilledCell) {
  InGameFolder inGame;
  std::unique_ptr<GBitmapStore> store(GBitmapStore::Create(kCommonFolder, 8, 0));
  const int index = store->FindByName("GAUGE_CELLS", 0, -1);
  ASSERT_GE(index, 0);
  GCharMap map;
  map.BuildDefault();
  std::unique_ptr<GBmpFont> font(GBmpFont::Create(store->GetImage(index), store.get(), &map, 0));
  ASSERT_NE(font, nullptr);
  ASSERT_EQ(font->GetGlyphCount(), 2);
  int centreCover[2];
  for (int glyph = 0; glyph < 2; ++glyph) {
    const int16_t image = font->GetGlyphImage(static_cast<char16_t>(33 + glyph));
    const GImage* cell = store->GetImage(image);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->width, 18);
    EXPECT_EQ(cell->height, 24);
    centreCover[glyph] = 255 - cell->GetPlane()[13 * 18 + 9];
  }
  EXPECT_EQ(centreCover[1], 255);  // filled
  EXPECT_LT(centreCover[0], 160);  // empty: see-through
}

// The same sources give the same files, byte for byte (the interface
// holds every seeded picture).
TEST(Pictures, RenderingIsDeterministic) {
  quorvel_test::TempFolder folder;
  const std::string qart = QUORVEL_BINARY_DIR "/tools/qart ";
  const std::string src = QUORVEL_SOURCE_DIR "/data/pictures ";
  for (const std::string run : {"a", "b"}) {
    const std::string commands[] = {qart + "common " + src + run + "/common",
                                    qart + "particles " + src + "3 " + run + "/particles",
                                    qart + "interface " + src + "2 " + run + "/interface"};
    for (const std::string& command : commands)
      ASSERT_EQ(std::system((command + " > /dev/null").c_str()), 0) << command;
  }
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator("a")) {
    if (!entry.is_regular_file()) continue;
    const fs::path other = "b" / fs::relative(entry.path(), "a");
    ASSERT_TRUE(fs::exists(other)) << other;
    EXPECT_EQ(quorvel_test::TempFolder::Read(entry.path()), quorvel_test::TempFolder::Read(other)) << other;
    ++files;
  }
  EXPECT_GT(files, 150);
}

// The RGB rows of a PNG file, empty when it cannot be read.
std::vector<uint8_t> ReadRgb(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> rgb;
  if (png_image_begin_read_from_file(&image, path.c_str())) {
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  png_image_free(&image);
  return rgb;
}

// A solo field of each bubble skin drawn by the sprite layer from the packed
// folder (the pictures stay in the build folder to be looked at): the six
// colours come out clearly apart, shadows and bubbles keep their round
// outline over the background.
TEST(Pictures, SoloFieldOfEachSkinDrawsThroughTheSpriteLayer) {
  constexpr int kFill = 0x0b2040;
  const int sets[] = {0, 4, 2};  // glossy, symbols, pearl
  for (int skin = 1; skin <= 3; ++skin) {
    SCOPED_TRACE("skin " + std::to_string(skin));
    const std::string set = std::to_string(sets[skin - 1]);
    std::ostringstream script;
    script << "screen 460 420\nfill 0b2040\n";
    struct Cell {
      int x, y, colour;
    };
    std::vector<Cell> cells;
    for (int row = 0; row < 8; ++row)
      for (int col = 0; col < 10; ++col) {
        if (row >= 5 && (row * 7 + col * 3) % 4 == 0) continue;
        cells.push_back(
            {30 + col * 40 + (row % 2 ? 20 : 0), 30 + row * 40, ((row * 10 + col) * 7 + row / 2) % 6});
      }
    cells.push_back({230, 380, 3});  // a lone bubble, clear of the rest
    for (size_t i = 0; i < cells.size(); ++i)
      script << "sprite s" << i << " SHL" << set << ' ' << cells[i].x + 3 << ' ' << cells[i].y + 4
             << " mode=3 align=1 alpha=255\n";
    for (size_t i = 0; i < cells.size(); ++i)
      script << "sprite b" << i << " BL" << set << '_' << cells[i].colour << ' ' << cells[i].x << ' '
             << cells[i].y << " mode=3 align=1 alpha=255\n";
    script << "frame\n";
    const std::string base = QUORVEL_BINARY_DIR "/pictures-field" + std::to_string(skin);
    std::ofstream(base + ".scene") << script.str();
    const std::string command = QUORVEL_BINARY_DIR "/tools/render_scene --store " + kGame + "/" +
                                BubbleFolder(skin) + " " + base + ".scene " + base + ".png > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = ReadRgb(base + ".png", width, height);
    ASSERT_EQ(width, 460);
    auto pixel = [&](int x, int y) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    auto distance = [](int a, int b) {
      int d = 0;
      for (int shift : {0, 8, 16}) d += std::abs(((a >> shift) & 255) - ((b >> shift) & 255));
      return d;
    };
    // Each colour's look: a point on the bubble's body, clear of its
    // highlight and of any symbol.
    std::map<int, int> body;
    for (const Cell& cell : cells) body.emplace(cell.colour, pixel(cell.x + 11, cell.y + 3));
    ASSERT_EQ(body.size(), 6u);
    for (const auto& [a, colourA] : body) {
      EXPECT_GT(distance(colourA, kFill), 90) << "colour " << a;
      for (const auto& [b, colourB] : body) {
        if (a < b) {
          EXPECT_GT(distance(colourA, colourB), 60) << "colours " << a << " and " << b;
        }
      }
    }
    // The lone bubble: round, so its image's corners show the background;
    // its shadow darkens below right of it.
    EXPECT_EQ(pixel(230 - 19, 380 - 19), kFill);
    EXPECT_EQ(pixel(230 + 19, 380 - 19), kFill);
    const int shade = pixel(230 + 18, 380 + 18);
    EXPECT_LT((shade & 255), kFill & 255);
  }
}

}  // namespace
