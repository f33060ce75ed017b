#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/lib/SceneScript.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The RGB rows of a PNG file, empty when it cannot be read.
std::vector<uint8_t> ReadPng(const std::string& path, int& width, int& height) {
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

// The committed scene of every common draw mode, drawn by the tool: the
// picture it writes is the one whose checksum it prints, and that picture
// has not changed since it was looked at and found right.
TEST(RenderScene, DrawModesSceneMatchesItsChecksum) {
  const std::string out = ::testing::TempDir() + "draw_modes.png";
  const std::string printed = ::testing::TempDir() + "draw_modes.txt";
  const std::string command = std::string(QUORVEL_BINARY_DIR "/tools/render_scene ") +
                              QUORVEL_SOURCE_DIR "/tests/tools/scenes/draw_modes.scene " + out + " > " +
                              printed;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int width = 0, height = 0;
  const std::vector<uint8_t> rgb = ReadPng(out, width, height);
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 200);
  char checksum[32];
  std::snprintf(checksum, sizeof checksum, "%016llx",
                static_cast<unsigned long long>(scene::Fnv1a(rgb.data(), rgb.size())));
  EXPECT_EQ(ReadFile(printed), "320x200 " + std::string(checksum) + "\n");
  EXPECT_STREQ(checksum, "c0eaf78d7793d349");
}

// Scripts the tool refuses, with the line that it names.
TEST(RenderScene, RefusesBadScripts) {
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"jump 1 2", "line 1: unknown command jump"},
      {"screen 0 10", "line 1: screen W H, each 1..2048"},
      {"frame\nscreen 10 10", "line 2: screen after the first frame"},
      {"image a 22 4 4 flat 000000 ffffff",
       "line 1: image NAME TYPE(0-21) W H SHAPE C1 C2 [plane=P] [key=RRGGBB]"},
      {"image a 0 4 4 spiral 000000 ffffff",
       "line 1: image NAME TYPE(0-21) W H SHAPE C1 C2 [plane=P] [key=RRGGBB]"},
      {"image a 2 4 4 flat 000000 ffffff plane=star", "line 1: unknown plane star"},
      {"image a 1 4 4 flat 000000 ffffff key=xyz", "line 1: unknown image option key=xyz"},
      {"fill 12345", "line 1: fill RRGGBB"},
      {"\n# comment\nsprite s nothing 1 2", "line 3: bad option image=nothing"},
      {"image a 0 4 4 flat 000000 ffffff\nsprite s a 1 2 alpha=256", "line 2: bad option alpha=256"},
      {"image a 0 4 4 flat 000000 ffffff\nsprite s a 99999 2", "line 2: bad option x=99999"},
      {"image a 0 4 4 flat 000000 ffffff\nsprite s a 1 2\nsprite s a 1 2", "line 3: sprite s exists"},
      {"set ghost x=1", "line 1: no sprite ghost"},
      {"remove ghost", "line 1: remove NAME of a sprite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    scene::SceneScript script;
    std::string error;
    EXPECT_FALSE(script.Run(c.script, error));
    EXPECT_EQ(error, c.error);
  }
}

// Positions take fractions to the nearest 1/256 of a pixel; a removed
// sprite no longer draws.
TEST(RenderScene, FractionsAndRemoval) {
  scene::SceneScript script;
  std::string error;
  ASSERT_TRUE(
      script.Run("screen 4 1\n"
                 "image dot 0 1 1 flat ff0000 ff0000\n"
                 "sprite a dot 1.99 0\n"
                 "sprite b dot -0.5 0\n"
                 "frame\n"
                 "remove a\n"
                 "fill 0000ff\n"
                 "sprite c dot 3 0\n"
                 "frame\n",
                 error))
      << error;
  // a was drawn at x 1 and stays, as removing does not redraw; b lies at
  // x -1, off the screen; c is drawn in a filled area.
  const std::vector<uint8_t> expected = {0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0};
  EXPECT_EQ(script.Rgb(), expected);
}

}  // namespace
