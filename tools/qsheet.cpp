// qsheet: a contact sheet of a folder of packed pictures, read back through
// the game's bitmap store, to look at what the data build made:
//
//   qsheet [--only PREFIX] [--zoom N] FOLDER OUT.png [FOLDER...]
//
// --only keeps the images whose name starts with PREFIX; --zoom draws every
// image N times larger (1 to 8). Every image of every folder is drawn over a checkerboard (which shows the
// transparency plane) with its index and name under it. Exit status: 0
// done, 1 failed, 2 wrong arguments.
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"

namespace {

constexpr int kSheetWidth = 1400;
constexpr int kLabelHeight = 14;
constexpr int kGap = 6;

// The image as premultiplied ARGB, or null when its type has no colours.
cairo_surface_t* Surface(const GImage& image) {
  const int w = image.width, h = image.height;
  const uint8_t* pixels = image.GetPixels();
  const uint8_t* plane = image.GetPlane();
  if (w <= 0 || h <= 0) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  uint8_t* out = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const bool indexed = image.type >= dmIndexed && image.type <= dmIndexedPlaneAlpha;
  const bool values = UsesColourTable(image.type) || IsPlaneOnlyType(image.type);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t r = 128, g = 128, b = 128;
      if (indexed && pixels != nullptr) {
        const uint8_t* entry = pixels + 2 + 3 * pixels[770 + y * w + x];
        b = entry[0], g = entry[1], r = entry[2];
      } else if (values && pixels != nullptr && !IsPlaneOnlyType(image.type)) {
        r = g = b = pixels[y * w + x];
      } else if (pixels != nullptr && !values) {
        const uint8_t* p = pixels + y * image.GetPitch() + x * 3;
        b = p[0], g = p[1], r = p[2];
      }
      uint32_t a = plane != nullptr ? 255u - plane[y * w + x] : 255u;
      if (IsPlaneOnlyType(image.type)) r = g = b = 255;
      const uint32_t argb = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
      std::memcpy(out + y * stride + x * 4, &argb, 4);
    }
  cairo_surface_mark_dirty(surface);
  return surface;
}

struct Item {
  const GImage* image;
  std::string label;
  int x, y;
};

}  // namespace

int main(int argc, char** argv) {
  std::string only;
  int zoom = 1;
  std::vector<std::string> args;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (arg == "--only" && a + 1 < argc) {
      only = argv[++a];
    } else if (arg == "--zoom" && a + 1 < argc) {
      zoom = std::atoi(argv[++a]);
    } else {
      args.push_back(arg);
    }
  }
  if (args.size() < 2 || zoom < 1 || zoom > 8) {
    std::fprintf(stderr, "usage: qsheet [--only PREFIX] [--zoom N] FOLDER OUT.png [FOLDER...]\n");
    return 2;
  }
  const std::string outPath = args[1];
  args.erase(args.begin() + 1);
  std::vector<GBitmapStore*> stores;
  std::vector<Item> items;
  for (const std::string& folder : args) {
    GBitmapStore* store = GBitmapStore::Create(folder.c_str(), 1, 0);
    if (store == nullptr) {
      std::fprintf(stderr, "qsheet: %s cannot be loaded\n", folder.c_str());
      return 1;
    }
    stores.push_back(store);
    for (int i = 0; i < store->GetFixedCount(); ++i) {
      const GImage* image = store->GetImage(i);
      if (image != nullptr && std::string(image->name).rfind(only, 0) == 0)
        items.push_back({image, std::to_string(i) + " " + image->name, 0, 0});
    }
  }
  // Rows of images, each cell at least as wide as its label.
  int x = kGap, y = kGap, rowHeight = 0;
  for (Item& item : items) {
    const int cellWidth = std::max<int>(item.image->width * zoom, 7 * static_cast<int>(item.label.size()));
    if (x + cellWidth > kSheetWidth - kGap && x > kGap) {
      x = kGap;
      y += rowHeight + kLabelHeight + kGap;
      rowHeight = 0;
    }
    item.x = x;
    item.y = y;
    x += cellWidth + kGap;
    rowHeight = std::max<int>(rowHeight, item.image->height * zoom);
  }
  const int height = y + rowHeight + kLabelHeight + kGap;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetWidth, height);
  cairo_t* cr = cairo_create(sheet);
  for (int cy = 0; cy < height; cy += 8)
    for (int cx = 0; cx < kSheetWidth; cx += 8) {
      const double shade = ((cx + cy) / 8) % 2 ? 0.62 : 0.72;
      cairo_set_source_rgb(cr, shade, shade, shade);
      cairo_rectangle(cr, cx, cy, 8, 8);
      cairo_fill(cr);
    }
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 10);
  for (const Item& item : items) {
    cairo_surface_t* picture = Surface(*item.image);
    if (picture != nullptr) {
      cairo_save(cr);
      cairo_translate(cr, item.x, item.y);
      cairo_scale(cr, zoom, zoom);
      cairo_set_source_surface(cr, picture, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(picture);
    }
    cairo_set_source_rgb(cr, 0, 0, 0.2);
    cairo_move_to(cr, item.x, item.y + item.image->height * zoom + kLabelHeight - 3);
    cairo_show_text(cr, item.label.c_str());
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(sheet, outPath.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(sheet);
  for (GBitmapStore* store : stores) delete store;
  if (!ok) {
    std::fprintf(stderr, "qsheet: cannot write %s\n", outPath.c_str());
    return 1;
  }
  std::printf("%zu images\n", items.size());
  return 0;
}
