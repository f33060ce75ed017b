/*
 * Runs a small text language that builds sprite scenes and draws them with the sprite engine. Run
 * splits the text into lines and RunLine hands each to the method for its command. Image, Table
 * and Sprite fill maps by name; a sprite then refers to its image by store index and to its table
 * by pointer. Nothing is drawn until the first frame, when Start creates the surface and the layer
 * from the recorded size, fill and sprites. After that the size and the store are fixed, changes
 * go straight to the layer, and Rgb reads the result.
 */
#include "tools/lib/SceneScript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "base/math/GFixed.h"
#include "graphics/sprite/GDirtyRectList.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/sprite/GSpriteList.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"

namespace scene {
namespace {

bool Fail(std::string& error, const std::string& reason) {
  error = reason;
  return false;
}

// Accepts a whole decimal number within low..high and leaves `value` alone otherwise. The check of
// `*end` refuses trailing text such as "12x", and the empty string needs its own test because
// strtol stops at its end without an error.
bool ParseInt(const std::string& text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

// A decimal with an optional fraction, to the nearest 1/256.
bool ParseFixed(const std::string& text, GFixed& value) {
  // Works on the digits in integers, so no floating-point rounding enters: "-1.5" gives whole 1,
  // numerator 5 and denominator 10, then 256 + (1280 + 5) / 10 = 384, negated to raw -384.
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  long whole = 0, numerator = 0, denominator = 1;
  size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    whole = whole * 10 + (text[i] - '0');
    // Checked after each digit, so a long run of digits is refused before `whole` can overflow.
    if (whole > kMaxCoordinate) return false;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
      // Digits after the fifth decimal place are still read and counted but no longer change the
      // value, which keeps the product with 256 small.
      if (denominator < 100000) numerator = numerator * 10 + (text[i] - '0'), denominator *= 10;
    }
  }
  // `digits` counts both sides of the point, so ".5" and "5." pass while "-" and "." fail.
  if (digits == 0 || i != text.size()) return false;
  // Rounding comes before the sign, so a value and its negative round to the same magnitude.
  const long raw = whole * 256 + (numerator * 256 + denominator / 2) / denominator;
  value = GFixed::FromRaw(static_cast<int32_t>(negative ? -raw : raw));
  return true;
}

bool ParseColour(const std::string& text, uint32_t& colour) {
  // The digits are checked first because strtoul alone would also take a sign or a "0x" prefix.
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  colour = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
  return true;
}

// --- images ---

// Exact on every machine: the square root of an integer is correctly
// rounded, so pictures and their checksums do not depend on the maths
// library.
double DistanceFromCentre(int x, int y, int w, int h) {
  // Doubled coordinates keep the centre on an integer for even sides too: a width of 4 gives dx of
  // -3, -1, 1 and 3. The halving after the root undoes the doubling.
  const long dx = 2 * x - (w - 1), dy = 2 * y - (h - 1);
  return std::sqrt(static_cast<double>(dx * dx + dy * dy)) / 2;
}

// Gives a pixel's place between the two colours, 0 for the first and 255 for the second; "flat"
// falls through to 0. For "hgrad" with a width of 5 the columns give 0, 63, 127, 191 and 255. A
// side of one pixel is handled apart to avoid dividing by zero.
int Intensity(const std::string& shape, int x, int y, int w, int h) {
  const auto steps = [&](const char* prefix) {
    // Reads the cell size after the prefix, so "checker8" gives 8. The minimum of 1 keeps
    // "checker0" from dividing by zero.
    return std::max(1, std::atoi(shape.c_str() + strlen(prefix)));
  };
  const double d = DistanceFromCentre(x, y, w, h);
  const double radius = std::max(1.0, std::min(w, h) / 2.0);
  if (shape == "hgrad") return w > 1 ? x * 255 / (w - 1) : 0;
  if (shape == "vgrad") return h > 1 ? y * 255 / (h - 1) : 0;
  if (shape == "radial") return std::min(255, static_cast<int>(d * 255 / radius));
  if (shape.rfind("checker", 0) == 0) return ((x / steps("checker") + y / steps("checker")) & 1) * 255;
  if (shape.rfind("rings", 0) == 0) return (static_cast<int>(d) / steps("rings") & 1) * 255;
  return 0;
}

bool KnownShape(const std::string& shape) {
  for (const char* s : {"flat", "hgrad", "vgrad", "radial"}) {
    if (shape == s) return true;
  }
  // The prefix must be followed by one to three digits, which lets Intensity read the number with
  // atoi without a range check.
  const auto counted = [&](const char* prefix) {
    const size_t n = strlen(prefix);
    return shape.rfind(prefix, 0) == 0 && shape.size() > n && shape.size() <= n + 3 &&
           shape.find_first_not_of("0123456789", n) == std::string::npos;
  };
  return counted("checker") || counted("rings");
}

// 0 opaque .. 255 transparent.
int PlaneByte(const std::string& plane, int x, int y, int w, int h) {
  const double d = DistanceFromCentre(x, y, w, h);
  const double radius = std::max(1.0, std::min(w, h) / 2.0 - 1);
  // The edge is soft over two pixels: with a 16x16 image the radius is 7, so distance 6 gives 0,
  // distance 7 gives 128, and 8 or more gives 255.
  if (plane == "disc") return static_cast<int>(std::clamp((d - radius + 1) * 128, 0.0, 255.0));
  if (plane == "glow") return 255 - static_cast<int>(std::clamp(d / radius, 0.0, 1.0) * 255);
  if (plane == "hramp") return w > 1 ? x * 255 / (w - 1) : 0;
  // Only the outermost line of pixels is transparent.
  if (plane == "ring") return x == 0 || y == 0 || x == w - 1 || y == h - 1 ? 255 : 0;
  return 0;
}

uint8_t Ramp(uint32_t c1, uint32_t c2, int shift, int t) {
  // Blends the channel at `shift`; the signed difference lets it fall as well as rise. From 200 to
  // 100 with t = 51 it gives 200 - 20 = 180, and t = 0 and 255 give the two ends exactly.
  const int a = (c1 >> shift) & 0xFF, b = (c2 >> shift) & 0xFF;
  return static_cast<uint8_t>(a + (b - a) * t / 255);
}

bool TypeReadsPlane(int type) {
  return IsPlaneBlendType(type) || UsesColourTable(type) || type == dmLighten || type == dmDarken ||
         type >= dmIndexedPlane;
}

}  // namespace

SceneScript::SceneScript() : store_(GBitmapStore::CreateEmpty(kMaxImages)) {}

SceneScript::~SceneScript() {
  // The layer goes before the surface, lists and store it was attached to. The sprites are still
  // alive here, since members are destroyed after this body.
  delete layer_;
  delete surface_;
  delete spriteList_;
  delete dirtyList_;
  delete store_;
}

// Replaces the script's store with `packed` and owns it from then on; when this returns false the
// caller still owns it. It is refused once a layer exists, because the layer is attached to the
// old store. Earlier image names are forgotten, but sprites keep the indexes they have, so the
// swap belongs before the script runs.
bool SceneScript::UsePackedStore(GBitmapStore* packed) {
  if (packed == nullptr || layer_ != nullptr) return false;
  delete store_;
  store_ = packed;
  images_.clear();
  for (int i = 0; i < store_->GetFixedCount(); ++i) {
    const GImage* image = store_->GetImage(i);
    // emplace keeps the first index when a name occurs twice.
    if (image != nullptr && image->name[0] != '\0') images_.emplace(image->name, i);
  }
  return true;
}

// Stops at the first bad line and puts its number, counted from 1 with blank lines included,
// before the reason. What earlier lines did stays in effect.
bool SceneScript::Run(const std::string& text, std::string& error) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string reason;
    if (!RunLine(line, reason)) {
      error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
  }
  return true;
}

// Copies the surface into tightly packed red, green, blue bytes. The result is empty before the
// first frame.
std::vector<uint8_t> SceneScript::Rgb() const {
  std::vector<uint8_t> rgb;
  if (surface_ == nullptr || surface_->GetBits() == nullptr) return rgb;
  rgb.resize(static_cast<size_t>(width_) * height_ * 3);
  for (int y = 0; y < height_; ++y) {
    // Rows are stepped by the pitch, which can be larger than width * 3.
    const uint8_t* row = surface_->GetBits() + static_cast<size_t>(y) * surface_->GetPitch();
    for (int x = 0; x < width_; ++x) {
      uint8_t* out = &rgb[(static_cast<size_t>(y) * width_ + x) * 3];
      out[0] = row[x * 3 + 2], out[1] = row[x * 3 + 1], out[2] = row[x * 3];
    }
  }
  return rgb;
}

bool SceneScript::RunLine(std::string line, std::string& error) {
  // Cuts a comment off; without a '#' find gives npos and the whole line stays.
  line = line.substr(0, line.find('#'));
  std::istringstream in(line);
  Words words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) return true;
  const std::string& command = words[0];
  if (command == "screen") return Screen(words, error);
  if (command == "fill") return Fill(words, error);
  if (command == "image") return Image(words, error);
  if (command == "table") return Table(words, error);
  if (command == "sprite") return Sprite(words, error);
  if (command == "set") return Set(words, error);
  if (command == "remove") return Remove(words, error);
  if (command == "frame" || command == "redraw") return Frame(command == "redraw", error);
  return Fail(error, "unknown command " + command);
}

bool SceneScript::Screen(const Words& w, std::string& error) {
  // Start has already sized the surface, so a later change of width_ or height_ would make Rgb
  // read with the wrong size.
  if (surface_ != nullptr) return Fail(error, "screen after the first frame");
  if (w.size() != 3 || !ParseInt(w[1], 1, kMaxScreen, width_) || !ParseInt(w[2], 1, kMaxScreen, height_)) {
    return Fail(error, "screen W H, each 1.." + std::to_string(kMaxScreen));
  }
  return true;
}

bool SceneScript::Fill(const Words& w, std::string& error) {
  if (w.size() != 2 || !ParseColour(w[1], fillColour_)) return Fail(error, "fill RRGGBB");
  fillOn_ = true;
  // Before the first frame the colour is only remembered, and Start passes it on.
  if (layer_ != nullptr) layer_->fillColour = fillColour_, layer_->fill = 1;
  return true;
}

bool SceneScript::Image(const Words& w, std::string& error) {
  int type = 0, iw = 0, ih = 0;
  uint32_t c1 = 0, c2 = 0, key = 0;
  std::string plane;
  // The count is tested first, so the words indexed after it exist.
  if (w.size() < 8 || !ParseInt(w[2], 0, 21, type) || !ParseInt(w[3], 1, kMaxImageSide, iw) ||
      !ParseInt(w[4], 1, kMaxImageSide, ih) || !KnownShape(w[5]) || !ParseColour(w[6], c1) ||
      !ParseColour(w[7], c2)) {
    return Fail(error, "image NAME TYPE(0-21) W H SHAPE C1 C2 [plane=P] [key=RRGGBB]");
  }
  for (size_t i = 8; i < w.size(); ++i) {
    const std::string& option = w[i];
    if (option.rfind("plane=", 0) == 0) {
      plane = option.substr(6);
    } else if (option.rfind("key=", 0) != 0 || !ParseColour(option.substr(4), key)) {
      return Fail(error, "unknown image option " + option);
    }
  }
  // Types that read a plane get an opaque one unless a plane is named.
  if (plane.empty() && TypeReadsPlane(type)) plane = "opaque";
  if (!plane.empty() && plane != "opaque" && plane != "disc" && plane != "glow" && plane != "hramp" &&
      plane != "ring") {
    return Fail(error, "unknown plane " + plane);
  }
  if (store_ == nullptr) return Fail(error, "no memory for images");
  const int slot = MakeImage(type, iw, ih, w[5], c1, c2, plane, key);
  if (slot < 0) return Fail(error, "no room for another image");
  // Images made by the script are numbered after the store's fixed ones: with 40 fixed images,
  // slot 2 becomes index 42. Reusing a name points it at the new image, while sprites set earlier
  // keep the old index.
  images_[w[1]] = store_->GetFixedCount() + slot;
  return true;
}

// Puts an image into the store and then paints it through the pointers the store gives back.
// Returns the slot, or -1 when there is none.
int SceneScript::MakeImage(int type, int w, int h, const std::string& shape, uint32_t c1, uint32_t c2,
                           const std::string& planeName, uint32_t key) {
  const bool oneByte = UsesColourTable(type);
  GMemBlock* pixels = oneByte ? GMemBlock::Create(static_cast<size_t>(w) * (h + 1) + 1, nullptr) : nullptr;
  GMemBlock* plane = planeName.empty() ? nullptr : GMemBlock::Create(GImage::PlaneBlockSize(w, h), nullptr);
  const int slot = store_->PutImage(static_cast<int16_t>(w), static_cast<int16_t>(h), key,
                                    static_cast<uint8_t>(type), pixels, plane, -1);
  GImage* image = slot >= 0 ? store_->GetSlots()->GetImage(slot) : nullptr;
  if (image == nullptr) {
    // A block is destroyed here only while its count is zero; one with a count is left alone.
    if (pixels != nullptr && pixels->Count() == 0) pixels->Destroy();
    if (plane != nullptr && plane->Count() == 0) plane->Destroy();
    return -1;
  }
  uint8_t* data = image->GetPixels();
  uint8_t* planeData = image->GetPlane();
  const bool indexed = IsIndexedType(type);
  if (indexed) {
    for (int t = 0; t < 256; ++t) {
      // The palette starts at byte 2 with blue, green, red per entry. Entry t holds the ramp
      // colour for t, so the pixels below can store the intensity itself as their index.
      for (int c = 0; c < 3; ++c) data[2 + t * 3 + c] = Ramp(c1, c2, c * 8, t);
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int t = Intensity(shape, x, y, w, h);
      const size_t at = static_cast<size_t>(y) * w + x;
      if (planeData != nullptr) planeData[at] = static_cast<uint8_t>(PlaneByte(planeName, x, y, w, h));
      if (data == nullptr) continue;
      if (indexed) {
        data[GImage::kIndexedHeaderSize + at] = static_cast<uint8_t>(t);
      } else if (oneByte) {
        // c1 and c2 play no part here; the byte is the intensity alone.
        data[at] = static_cast<uint8_t>(t);
      } else {
        for (int c = 0; c < 3; ++c) data[at * 3 + c] = Ramp(c1, c2, c * 8, t);
      }
    }
  }
  return slot;
}

bool SceneScript::Table(const Words& w, std::string& error) {
  uint32_t c1 = 0, c2 = 0;
  if (w.size() != 4 || !ParseColour(w[2], c1) || !ParseColour(w[3], c2)) {
    return Fail(error, "table NAME C1 C2");
  }
  auto& table = tables_[w[1]];
  // The array is made once and refilled when the name is used again, because sprites hold a raw
  // pointer to it. Redefining a table therefore changes the table of sprites already using it.
  if (table == nullptr) table = std::make_unique<uint32_t[]>(256);
  for (int t = 0; t < 256; ++t) {
    table[t] = Ramp(c1, c2, 0, t) | Ramp(c1, c2, 8, t) << 8 | Ramp(c1, c2, 16, t) << 16;
  }
  return true;
}

// --- sprites ---
bool SceneScript::Sprite(const Words& w, std::string& error) {
  if (w.size() < 5) return Fail(error, "sprite NAME IMAGE X Y [OPTION...]");
  if (sprites_.count(w[1]) != 0) return Fail(error, "sprite " + w[1] + " exists");
  if (sprites_.size() >= kMaxSprites) return Fail(error, "too many sprites");
  auto sprite = std::make_unique<GSprite>();
  sprite->visible = 1;
  // The three fixed words become ordinary options, so Apply checks them like the rest, and a later
  // "x=" on the same line overrides the position.
  Words options = {"image=" + w[2], "x=" + w[3], "y=" + w[4]};
  options.insert(options.end(), w.begin() + 5, w.end());
  // On failure the sprite is dropped before the layer or the lists know it.
  if (!Apply(*sprite, options, error)) return false;
  // order_ keeps the order of creation for Start. The raw pointers stay valid after the move into
  // sprites_, since only ownership moves.
  order_.push_back(sprite.get());
  if (layer_ != nullptr) layer_->AddSprite(sprite.get());
  sprites_[w[1]] = std::move(sprite);
  return true;
}

bool SceneScript::Set(const Words& w, std::string& error) {
  if (w.size() < 2) return Fail(error, "set NAME OPTION...");
  GSprite* sprite = Find(w[1]);
  if (sprite == nullptr) return Fail(error, "no sprite " + w[1]);
  // With no options this succeeds and changes nothing.
  return Apply(*sprite, Words(w.begin() + 2, w.end()), error);
}

bool SceneScript::Remove(const Words& w, std::string& error) {
  GSprite* sprite = w.size() == 2 ? Find(w[1]) : nullptr;
  if (sprite == nullptr) return Fail(error, "remove NAME of a sprite");
  // The layer and order_ must let go of the pointer before the erase from sprites_ destroys the
  // sprite.
  if (layer_ != nullptr) layer_->RemoveSprite(sprite);
  order_.erase(std::find(order_.begin(), order_.end(), sprite));
  sprites_.erase(w[1]);
  return true;
}

GSprite* SceneScript::Find(const std::string& name) const {
  const auto it = sprites_.find(name);
  return it != sprites_.end() ? it->second.get() : nullptr;
}

// Applies the options from left to right and stops at the first bad one; those before it stay
// applied.
bool SceneScript::Apply(GSprite& s, const Words& options, std::string& error) {
  for (const std::string& option : options) {
    const size_t eq = option.find('=');
    // A word without '=' gets an empty value, which fails under every key because no name or
    // number is empty.
    const std::string key = option.substr(0, eq),
                      value = eq == std::string::npos ? "" : option.substr(eq + 1);
    int n = 0;
    bool ok = true;
    if (key == "image") {
      const auto it = images_.find(value);
      ok = it != images_.end();
      // The frame is the store index as a fixed-point number, looked up now rather than at drawing
      // time.
      if (ok) s.frame = GFixed::FromInt(it->second);
    } else if (key == "table") {
      const auto it = tables_.find(value);
      ok = it != tables_.end();
      if (ok) s.colourTable = it->second.get();
    } else if (key == "x" || key == "y") {
      ok = ParseFixed(value, key == "x" ? s.x : s.y);
    } else if (key == "mode" || key == "align" || key == "mirror" || key == "alpha") {
      ok = ParseInt(value, 0, 255, n);
      uint8_t& field = key == "mode"     ? s.drawMode
                       : key == "align"  ? s.alignment
                       : key == "mirror" ? s.mirror
                                         : s.alpha;
      if (ok) field = static_cast<uint8_t>(n);
    } else if (key == "sub" || key == "visible") {
      ok = ParseInt(value, 0, 1, n);
      if (ok) (key == "sub" ? s.subPixel : s.visible) = static_cast<uint8_t>(n);
    } else {
      ok = false;
    }
    if (!ok) return Fail(error, "bad option " + option);
  }
  return true;
}

// --- frames ---
bool SceneScript::Frame(bool full, std::string& error) {
  if (layer_ == nullptr && !Start())
    return Fail(error,
                "no memory for a " + std::to_string(width_) + "x" + std::to_string(height_) + " screen");
  if (full) {
    // Image indexes start at 0, so -10 matches none and each sprite's drawn frame differs from its
    // current one.
    for (GSprite* s : order_) s->drawnFrame = GFixed::FromInt(-10);
  }
  GRect rect;
  layer_->Render(rect, 0, 0);
  return true;
}

// Creates the drawing objects at the first frame. layer_ is set only after the rest exist, so a
// non-null layer_ tells the other methods that drawing has begun.
bool SceneScript::Start() {
  surface_ = GDibSurface::Create(static_cast<int16_t>(width_), static_cast<int16_t>(height_), 24);
  spriteList_ = GSpriteList::Create(kMaxSprites);
  dirtyList_ = GDirtyRectList::Create(10000);
  if (store_ == nullptr || surface_ == nullptr || surface_->GetBits() == nullptr || spriteList_ == nullptr ||
      dirtyList_ == nullptr) {
    return false;
  }
  layer_ = new GSpriteLayer;
  layer_->AttachSurface(surface_, store_, spriteList_, dirtyList_);
  layer_->fillColour = fillColour_;
  layer_->fill = fillOn_ ? 1 : 0;
  // Adds the sprites made so far in creation order; Sprite adds later ones itself.
  for (GSprite* s : order_) layer_->AddSprite(s);
  return true;
}

}  // namespace scene
