// Draws the pictures of the GUI demo (tools/gui_demo) as PNG files and writes
// the packer's list of them:
//
//   gui_demo_pictures FOLDER
//
// FOLDER receives one PNG per image, "pictures.list" for qpack (names in the
// order the looks expect: a button's normal, hover and pressed bitmaps one
// after the other, a check box's six) and "background.png" for qres. Every
// picture is a flat colour with a darker border, so a test can tell the
// frames apart by one pixel. Exit status: 0 done, 1 failed, 2 wrong arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/lib/RgbaImage.h"

namespace {

// One colour per frame; the border is the colour at half brightness.
struct Picture {
  const char* name;
  int type;  // the packer's record type
  int width, height;
  uint32_t colour;  // 0xRRGGBB
  int inner;        // 0, or a mark of this size drawn in the middle in white (a check mark)
};

constexpr Picture kPictures[] = {
    {"DEMO_BTN", 2, 160, 36, 0x3060C0, 0},      {"DEMO_BTN1", 2, 160, 36, 0xF0A020, 0},
    {"DEMO_BTN2", 2, 160, 36, 0xA02020, 0},     {"DEMO_CB", 2, 24, 24, 0x808080, 0},
    {"DEMO_CB1", 2, 24, 24, 0xF0A020, 0},       {"DEMO_CB2", 2, 24, 24, 0xA02020, 0},
    {"DEMO_CB3", 2, 24, 24, 0x808080, 10},      {"DEMO_CB4", 2, 24, 24, 0xF0A020, 10},
    {"DEMO_CB5", 2, 24, 24, 0xA02020, 10},      {"DEMO_TAB", 2, 90, 28, 0x506070, 0},
    {"DEMO_TAB1", 2, 90, 28, 0xF0A020, 0},      {"DEMO_TAB2", 2, 90, 28, 0xA02020, 0},
    {"DEMO_TAB3", 2, 90, 28, 0x20A0F0, 0},      {"DEMO_TAB4", 2, 90, 28, 0xF0A020, 0},
    {"DEMO_TAB5", 2, 90, 28, 0xA02020, 0},      {"DEMO_PAGE1", 2, 300, 160, 0xC03030, 0},
    {"DEMO_PAGE2", 2, 300, 160, 0x30C030, 0},   {"DEMO_PAGE3", 2, 300, 160, 0x3030C0, 0},
    {"DEMO_TRACK", 2, 240, 12, 0x404040, 0},    {"DEMO_THUMB", 2, 16, 28, 0xE0E0E0, 0},
    {"DEMO_TRACK_ON", 2, 240, 12, 0x40C0F0, 0}, {"DEMO_THUMB_ON", 2, 16, 28, 0xFFFFFF, 0},
    {"DEMO_PBACK", 2, 320, 30, 0x202020, 0},    {"DEMO_PBAR", 2, 300, 18, 0x30D060, 0},
    {"DEMO_PCAP", 2, 6, 18, 0xFFFFFF, 0},       {"DEMO_LOGO", 2, 200, 60, 0x8040A0, 20},
    {"DEMO_EDIT", 2, 320, 32, 0xF0F0E8, 0},
};

RgbaImage Draw(const Picture& p) {
  RgbaImage image;
  image.width = p.width;
  image.height = p.height;
  image.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const bool border = x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2;
      const bool mark =
          p.inner > 0 && std::abs(2 * x - p.width) < p.inner && std::abs(2 * y - p.height) < p.inner;
      const uint32_t c = mark ? 0xFFFFFF : border ? (p.colour >> 1) & 0x7F7F7F : p.colour;
      uint8_t* px = image.At(x, y);
      px[0] = static_cast<uint8_t>(c >> 16);
      px[1] = static_cast<uint8_t>(c >> 8);
      px[2] = static_cast<uint8_t>(c);
      px[3] = 255;
    }
  }
  return image;
}

// The backdrop: a vertical ramp from dark blue to black.
RgbaImage Backdrop() {
  RgbaImage image;
  image.width = 800;
  image.height = 600;
  image.rgba.resize(800 * 600 * 4);
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 800; ++x) {
      uint8_t* px = image.At(x, y);
      px[0] = 16;
      px[1] = static_cast<uint8_t>(24 + y / 20);
      px[2] = static_cast<uint8_t>(48 + y / 6);
      px[3] = 255;
    }
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gui_demo_pictures FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::ofstream list(folder + "/pictures.list");
  list << "# Written by gui_demo_pictures.\n";
  for (const Picture& p : kPictures) {
    const std::string file = std::string(p.name) + ".png";
    if (!WritePng(folder + "/" + file, Draw(p))) {
      std::fprintf(stderr, "gui_demo_pictures: cannot write %s\n", file.c_str());
      return 1;
    }
    list << p.name << ' ' << p.type << ' ' << file << '\n';
  }
  list << "DemoFont 12 DemoFont.png\n";
  if (!WritePng(folder + "/background.png", Backdrop()) || !list) {
    std::fprintf(stderr, "gui_demo_pictures: cannot write the list or the backdrop\n");
    return 1;
  }
  return 0;
}
