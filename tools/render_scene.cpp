// render_scene: draws a scripted scene of sprites through the sprite layer
// and writes the back buffer as a PNG file, to see what the engine draws.
//
//   render_scene [--store FOLDER] SCRIPT OUT.png
//
// With --store the packed pictures of FOLDER are loaded first and sprites
// may name them.
// Prints "WIDTHxHEIGHT CHECKSUM" on success, the checksum being FNV-1a
// (64 bits, hex) of the picture's RGB rows, top first. The script format is
// described in tools/lib/SceneScript.h. Exit code 0 on success, 1 when the
// script or the PNG cannot be read or written, 2 on wrong arguments.

#include <png.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/store/GBitmapStore.h"
#include "tools/lib/SceneScript.h"

namespace {

bool ReadText(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return true;
}

bool WritePng(const char* path, const std::vector<uint8_t>& rgb, int width, int height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  const int ok = png_image_write_to_file(&image, path, 0, rgb.data(), width * 3, nullptr);
  if (!ok) std::fprintf(stderr, "render_scene: cannot write %s: %s\n", path, image.message);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* folder = nullptr;
  if (argc == 5 && std::string(argv[1]) == "--store") {
    folder = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_scene [--store FOLDER] SCRIPT OUT.png\n");
    return 2;
  }
  std::string text;
  if (!ReadText(argv[1], text)) {
    std::fprintf(stderr, "render_scene: cannot read %s\n", argv[1]);
    return 1;
  }
  scene::SceneScript script;
  if (folder != nullptr && !script.UsePackedStore(GBitmapStore::Create(folder, scene::kMaxImages, 0))) {
    std::fprintf(stderr, "render_scene: %s cannot be loaded\n", folder);
    return 1;
  }
  std::string error;
  if (!script.Run(text, error)) {
    std::fprintf(stderr, "render_scene: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  const std::vector<uint8_t> rgb = script.Rgb();
  if (rgb.empty()) {
    std::fprintf(stderr, "render_scene: %s draws no frame\n", argv[1]);
    return 1;
  }
  if (!WritePng(argv[2], rgb, script.Width(), script.Height())) return 1;
  std::printf("%dx%d %016" PRIx64 "\n", script.Width(), script.Height(),
              scene::Fnv1a(rgb.data(), rgb.size()));
  return 0;
}
