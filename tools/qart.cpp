// qart: renders the game's pictures from the SVG sources in data/pictures
// and writes what the packers and the game read next to them:
//
//   qart bubbles SRC SKIN WORK GAMEFOLDER   one bubble-skin folder
//   qart interface SRC SKIN WORK            one interface skin
//   qart particles SRC SKIN WORK            one skin's particle sprites
//   qart common SRC WORK                    the skin-independent images
//
// SRC is data/pictures (templates in svg/, palettes in palettes/skinSKIN.txt).
// Every mode writes its pictures as PNG files into WORK/png and a qpack list
// WORK/pack.list in index order; "interface" also writes the backgrounds as
// WORK/bg<N>.png with WORK/resources.list ("N KIND PICTURE" per line, the
// qres kind); "bubbles" writes the bubble graphics and animation files,
// scrambled as the game reads them, into GAMEFOLDER.
//
// Templates are SVG text in which ${NAME} is replaced by a palette or picture
// value and ${EXPRESSION} by the value of an arithmetic expression (+ - * /
// and parentheses over numbers and numeric values). Randomness comes from
// fixed seeds, so the output is the same on every run. Exit status: 0 done,
// 1 failed, 2 wrong arguments.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Scrambling.h"
#include "tools/lib/RgbaImage.h"

namespace {

using Vars = std::map<std::string, std::string>;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read " + path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteText(const std::string& path, const std::string& text) {
  if (!WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end())))
    throw Failure("cannot write " + path);
}

// A number as templates take it: at most three decimals, no trailing zeros.
std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string s = text;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

// ---------------------------------------------------------------- templates

class Expression {
 public:
  Expression(const std::string& text, const Vars& vars) : text_(text), vars_(vars) {}
  double Evaluate() {
    const double value = Sum();
    Skip();
    if (pos_ != text_.size()) Fail();
    return value;
  }

 private:
  [[noreturn]] void Fail() const { throw Failure("bad expression ${" + text_ + "}"); }
  void Skip() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
  }
  double Sum() {
    double value = Product();
    for (Skip(); pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'); Skip()) {
      const char op = text_[pos_++];
      const double right = Product();
      value = op == '+' ? value + right : value - right;
    }
    return value;
  }
  double Product() {
    double value = Factor();
    for (Skip(); pos_ < text_.size() && (text_[pos_] == '*' || text_[pos_] == '/'); Skip()) {
      const char op = text_[pos_++];
      const double right = Factor();
      value = op == '*' ? value * right : value / right;
    }
    return value;
  }
  double Factor() {
    Skip();
    if (pos_ >= text_.size()) Fail();
    const char c = text_[pos_];
    if (c == '-') {
      ++pos_;
      return -Factor();
    }
    if (c == '(') {
      ++pos_;
      const double value = Sum();
      Skip();
      if (pos_ >= text_.size() || text_[pos_] != ')') Fail();
      ++pos_;
      return value;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      size_t used = 0;
      const double value = std::stod(text_.substr(pos_), &used);
      pos_ += used;
      return value;
    }
    const size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
      ++pos_;
    if (start == pos_) Fail();
    const auto found = vars_.find(text_.substr(start, pos_ - start));
    if (found == vars_.end()) throw Failure("unknown value " + text_.substr(start, pos_ - start));
    char* end = nullptr;
    const double value = std::strtod(found->second.c_str(), &end);
    if (end == found->second.c_str() || *end != '\0') throw Failure(found->first + " is no number");
    return value;
  }

  std::string text_;
  const Vars& vars_;
  size_t pos_ = 0;
};

std::string Expand(const std::string& text, const Vars& vars) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  for (;;) {
    const size_t open = text.find("${", pos);
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string::npos) throw Failure("unclosed ${");
    out.append(text, pos, open - pos);
    const std::string inner = text.substr(open + 2, close - open - 2);
    const auto found = vars.find(inner);
    out += found != vars.end() ? found->second : Num(Expression(inner, vars).Evaluate());
    pos = close + 1;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

// Palette files: "NAME = VALUE" lines, '#' starts a comment line.
Vars ReadPalette(const std::string& path) {
  Vars vars;
  std::istringstream lines(ReadText(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    auto trim = [](std::string s) {
      const size_t a = s.find_first_not_of(" \t\r");
      const size_t b = s.find_last_not_of(" \t\r");
      return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    vars[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return vars;
}

// ------------------------------------------------------------------ colours

struct Rgb {
  double r, g, b;  // 0..1
};

Rgb ParseColour(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') throw Failure("bad colour " + text);
  const unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
  return {((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0};
}

std::string Hex(const Rgb& c) {
  auto byte = [](double v) { return static_cast<int>(std::lround(std::fmin(1.0, std::fmax(0.0, v)) * 255)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

const Rgb kWhite{1, 1, 1};
const Rgb kBlack{0, 0, 0};

// The shades a picture of one colour is drawn with.
void AddShades(Vars& vars, const std::string& prefix, const Rgb& base) {
  vars[prefix + "BASE"] = Hex(base);
  vars[prefix + "LIGHT"] = Hex(Mix(base, kWhite, 0.55));
  vars[prefix + "PALE"] = Hex(Mix(base, kWhite, 0.8));
  vars[prefix + "DARK"] = Hex(Mix(base, kBlack, 0.4));
  vars[prefix + "DEEP"] = Hex(Mix(base, kBlack, 0.7));
}

// ------------------------------------------------------------------- canvas

class Canvas {
 public:
  Canvas(int width, int height)
      : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
        cr_(cairo_create(surface_)) {}
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  cairo_t* Context() const { return cr_; }

  // Draws an SVG document fitted into the rectangle (its view box keeps its
  // proportions), at `opacity`.
  void Draw(const std::string& svg, double x, double y, double w, double h, double opacity = 1.0) {
    GError* error = nullptr;
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error);
    if (handle == nullptr) Throw(error);
    const RsvgRectangle viewport{x, y, w, h};
    if (opacity < 1.0) cairo_push_group(cr_);
    const gboolean ok = rsvg_handle_render_document(handle, cr_, &viewport, &error);
    if (opacity < 1.0) {
      cairo_pop_group_to_source(cr_);
      cairo_paint_with_alpha(cr_, opacity);
    }
    g_object_unref(handle);
    if (!ok) Throw(error);
  }
  void DrawFull(const std::string& svg) { Draw(svg, 0, 0, Width(), Height()); }

  // Another canvas' picture at (x, y).
  void Paste(const Canvas& other, double x, double y, double opacity = 1.0) {
    cairo_surface_flush(other.surface_);
    cairo_set_source_surface(cr_, other.surface_, x, y);
    cairo_paint_with_alpha(cr_, opacity);
  }

  // Straight (not premultiplied) RGBA; fully transparent pixels take the
  // colour of their nearest drawn neighbours, so that smoothing and scaling
  // never pull a dark fringe in from the transparent area.
  RgbaImage Picture() const {
    cairo_surface_flush(surface_);
    const int w = Width(), h = Height();
    const int stride = cairo_image_surface_get_stride(surface_);
    const uint8_t* data = cairo_image_surface_get_data(surface_);
    RgbaImage image;
    image.width = w;
    image.height = h;
    image.rgba.resize(static_cast<size_t>(w) * h * 4);
    std::vector<uint8_t> known(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t p;
        std::memcpy(&p, data + y * stride + x * 4, 4);
        const uint32_t a = p >> 24;
        uint8_t* out = image.At(x, y);
        out[3] = static_cast<uint8_t>(a);
        if (a == 0) continue;
        out[0] = static_cast<uint8_t>(std::min<uint32_t>(255, (((p >> 16) & 255) * 255 + a / 2) / a));
        out[1] = static_cast<uint8_t>(std::min<uint32_t>(255, (((p >> 8) & 255) * 255 + a / 2) / a));
        out[2] = static_cast<uint8_t>(std::min<uint32_t>(255, ((p & 255) * 255 + a / 2) / a));
        known[static_cast<size_t>(y) * w + x] = 1;
      }
    for (int pass = 0; pass < 3; ++pass) {
      std::vector<uint8_t> next = known;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          if (known[static_cast<size_t>(y) * w + x]) continue;
          int sum[3] = {0, 0, 0}, n = 0;
          const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
          for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[static_cast<size_t>(ny) * w + nx]) continue;
            for (int c = 0; c < 3; ++c) sum[c] += image.At(nx, ny)[c];
            ++n;
          }
          if (n == 0) continue;
          for (int c = 0; c < 3; ++c) image.At(x, y)[c] = static_cast<uint8_t>(sum[c] / n);
          next[static_cast<size_t>(y) * w + x] = 1;
        }
      known.swap(next);
    }
    return image;
  }

 private:
  [[noreturn]] static void Throw(GError* error) {
    const std::string message = error != nullptr ? error->message : "unknown SVG error";
    if (error != nullptr) g_error_free(error);
    throw Failure("SVG: " + message);
  }

  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// --------------------------------------------------------------- the output

class Output {
 public:
  Output(const std::string& src, const std::string& work) : src_(src), work_(work) {
    if (std::system(("mkdir -p '" + work + "/png'").c_str()) != 0) throw Failure("cannot make " + work);
    list_.open(work + "/pack.list", std::ios::binary | std::ios::trunc);
    if (!list_) throw Failure("cannot write " + work + "/pack.list");
    list_ << "# Made by qart; in index order.\n";
  }

  // A template of svg/, expanded with `vars`.
  std::string Svg(const std::string& name, const Vars& vars) {
    auto found = templates_.find(name);
    if (found == templates_.end())
      found = templates_.emplace(name, ReadText(src_ + "/svg/" + name + ".svg")).first;
    try {
      return Expand(found->second, vars);
    } catch (const Failure& failure) {
      throw Failure(name + ".svg: " + failure.what());
    }
  }

  // One packed image (record type 2: colours and plane).
  void Add(const std::string& name, const Canvas& canvas, int type = 2) {
    if (name.size() > 19) throw Failure("name too long: " + name);
    const std::string file = "png/" + name + ".png";
    if (!WritePng(work_ + "/" + file, canvas.Picture())) throw Failure("cannot write " + file);
    list_ << name << ' ' << type << ' ' << file << '\n';
    ++count_;
  }

  // A picture that is no packed image (a background resource).
  void WriteSide(const std::string& file, const Canvas& canvas) {
    if (!WritePng(work_ + "/" + file, canvas.Picture())) throw Failure("cannot write " + file);
  }

  const std::string& Work() const { return work_; }
  int Count() const { return count_; }

 private:
  std::string src_, work_;
  std::ofstream list_;
  std::map<std::string, std::string> templates_;
  int count_ = 0;
};

// XML the game reads is stored scrambled with start value 219.
void WriteGameXml(const std::string& path, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  UnscrambleBytes(bytes.data(), nullptr, bytes.size(), 219);
  if (!WriteFileBytes(path, bytes)) throw Failure("cannot write " + path);
}

// A small fixed random source (the same numbers on every machine).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  double Uniform(double low, double high) { return low + (high - low) * (Next() % 100000) / 100000.0; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }

 private:
  uint32_t state_;
};

// ------------------------------------------------------------------ bubbles

constexpr int kSets = 8;
constexpr int kColours = 6;
// The look of each bubble set; set 4 adds the colour-blind symbols.
const char* const kBubbleStyles[kSets] = {"bubble_glossy", "bubble_glass", "bubble_pearl", "bubble_gem",
                                          "bubble_glossy", "bubble_candy", "bubble_neon",  "bubble_planet"};
constexpr int kSymbolSet = 4;

// A white symbol per colour in the 100 x 100 box of a bubble: circle,
// triangle, square, diamond, star, cross.
std::string Symbol(int colour, const std::string& outline) {
  static const char* const kShapes[kColours] = {
      "<circle cx='50' cy='50' r='15'/>",
      "<path d='M50 30 L69 63 L31 63 Z'/>",
      "<rect x='36' y='36' width='28' height='28'/>",
      "<path d='M50 29 L71 50 L50 71 L29 50 Z'/>",
      "<path d='M50 28 L55.6 43.5 L72 43.8 L59 53.8 L63.6 69.5 L50 60.2 L36.4 69.5 L41 53.8 L28 43.8 "
      "L44.4 43.5 Z'/>",
      "<path d='M43 31 H57 V43 H69 V57 H57 V69 H43 V57 H31 V43 H43 Z'/>",
  };
  return "<g fill='#ffffff' fill-opacity='0.93' stroke='" + outline +
         "' stroke-width='3.5' stroke-linejoin='round'>" + kShapes[colour] + "</g>";
}

Vars BubbleVars(const Vars& palette, int set, int colour) {
  Vars vars = palette;
  const Rgb base = ParseColour(palette.at("bubble" + std::to_string(colour)));
  AddShades(vars, "", base);
  vars["SYMBOL"] = set == kSymbolSet ? Symbol(colour, Hex(Mix(base, kBlack, 0.55))) : "";
  return vars;
}

// One frame of an animation file; every attribute is written.
struct AnimFrame {
  std::string label, action, param1;
  int alpha, bitmap, x, y;
};

std::string AnimationXml(const std::vector<AnimFrame>& frames) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Frames BaseBitmap=\"0\" Speed=\"100\">\n";
  for (const AnimFrame& f : frames) {
    xml += "  <Frame";
    if (!f.label.empty()) {
      xml += " KeyFrame=\"" + f.label + "\" Action=\"" + f.action + "\"";
      if (!f.param1.empty()) xml += " Param1=\"" + f.param1 + "\"";
    }
    xml += " Alpha=\"" + std::to_string(f.alpha) + "\" Bitmap=\"" + std::to_string(f.bitmap) + "\" X=\"" +
           std::to_string(f.x) + "\" Y=\"" + std::to_string(f.y) + "\"/>\n";
  }
  return xml + "</Frames>\n";
}

// Frame offsets after each bubble image.
constexpr int kAppearFrame = 4;
constexpr int kHighlight1 = 5;
constexpr int kHighlight2 = 6;

// The clips of a bubble (shadow false) or of its shadow, for bubbles of
// `size` pixels. Clips that hold end in a frame that jumps back one frame,
// so the animator keeps writing the position while the field wobbles.
std::vector<AnimFrame> BubbleClips(int size, bool shadow) {
  const int dx = shadow ? (size >= 40 ? 3 : 2) : 0;
  const int dy = shadow ? (size >= 40 ? 4 : 2) : 0;
  std::vector<AnimFrame> f;
  const int appearAlpha[] = {0, 90, 170, 225, 255};
  for (int i = 0; i < 5; ++i) {
    const std::string label = i == 0 ? "stAppear" : i == 4 ? "stAppearEnd" : "";
    f.push_back({label, label.empty() ? "" : "acNone", "", appearAlpha[i],
                 shadow ? 0 : (i < 2 ? kAppearFrame : 0), dx, dy});
  }
  f.push_back({"stDefault", "acNone", "", 255, 0, dx, dy});
  f.push_back({"stDefaultHold", "acMoveToKeyFrame", "stDefault", 255, 0, dx, dy});
  const int pulse[] = {kHighlight1, kHighlight1, kHighlight2, kHighlight2,
                       kHighlight2, kHighlight2, kHighlight1, kHighlight1};
  for (int i = 0; i < 8; ++i)
    f.push_back(
        {i == 0 ? "stHighlight" : "", i == 0 ? "acNone" : "", "", 255, shadow ? 0 : pulse[i], dx, dy});
  f.push_back({"stHighlightLoop", "acMoveToKeyFrame", "stHighlight", 255, shadow ? 0 : kHighlight1, dx, dy});
  // Falling: accelerating, fading out over the last frames; the shadow
  // lags and fades faster, as if the bubble left the board.
  const int steps = 22;
  const double depth = 9.0 * size;
  for (int k = 0; k <= steps; ++k) {
    const double t = static_cast<double>(k) / steps;
    int alpha = k < steps - 6 ? 255 : static_cast<int>(std::lround(255.0 * (steps - k) / 6));
    if (shadow) alpha = std::max(0, static_cast<int>(std::lround(255 * (1 - 2.2 * t))));
    const double fall = depth * t * t * (shadow ? 0.8 : 1.0);
    const std::string label = k == 0 ? "stDropDown" : k == steps ? "stDropDownEnd" : "";
    f.push_back({label, label.empty() ? "" : "acNone", "", alpha, 0, dx + (shadow ? k / 3 : 0),
                 dy + static_cast<int>(std::lround(fall))});
  }
  return f;
}

void DrawBubble(Output& out, Canvas& canvas, const Vars& vars, int set, double x, double y, double size) {
  canvas.Draw(out.Svg(kBubbleStyles[set], vars), x, y, size, size);
}

// All images of one bubble-skin folder, in index order, and its graphics
// and animation files.
void MakeBubbles(Output& out, const Vars& palette, const std::string& gameFolder) {
  struct Size {
    const char* prefix;
    const char* shadow;
    int side;
  };
  const Size sizes[2] = {{"BL", "SHL", 40}, {"BS", "SHS", 20}};
  for (int set = 0; set < kSets; ++set)
    for (const Size& size : sizes) {
      const int s = size.side;
      for (int colour = 0; colour < kColours; ++colour) {
        const Vars vars = BubbleVars(palette, set, colour);
        const std::string name = size.prefix + std::to_string(set) + "_" + std::to_string(colour);
        {
          Canvas c(s, s);
          DrawBubble(out, c, vars, set, 0, 0, s);
          out.Add(name, c);
        }
        // Burst: the bubble swells and breaks into a ring of drops.
        const int burst = s * 13 / 10;
        for (int phase = 1; phase <= 3; ++phase) {
          Canvas c(burst, burst);
          if (phase == 1)
            DrawBubble(out, c, vars, set, (burst - s * 1.08) / 2, (burst - s * 1.08) / 2, s * 1.08);
          Vars v = vars;
          v["PHASE"] = std::to_string(phase);
          c.DrawFull(out.Svg("burst", v));
          out.Add(name + "_" + std::to_string(phase), c);
        }
        {
          Canvas c(s, s);
          DrawBubble(out, c, vars, set, s * 0.2, s * 0.2, s * 0.6);
          out.Add(name + "_4", c);
        }
        const int glow = s * 6 / 5;
        for (int level = 1; level <= 2; ++level) {
          Canvas c(glow, glow);
          Vars v = vars;
          v["LEVEL"] = Num(level / 2.0);
          c.Draw(out.Svg("highlight_under", v), 0, 0, glow, glow);
          DrawBubble(out, c, vars, set, (glow - s) / 2.0, (glow - s) / 2.0, s);
          c.Draw(out.Svg("highlight", v), 0, 0, glow, glow);
          out.Add(name + "_" + std::to_string(4 + level), c);
        }
      }
      Canvas c(s * 6 / 5, s * 6 / 5);
      c.DrawFull(out.Svg("shadow", palette));
      out.Add(size.shadow + std::to_string(set), c);
    }
  // Previews of the eight sets: the six colours in a little cluster.
  for (int set = 0; set < kSets; ++set) {
    Canvas c(180, 72);
    const double side = 34;
    for (int colour = 0; colour < kColours; ++colour) {
      const double cx = (colour < 3 ? 45 : 63) + 36 * (colour % 3);
      const double cy = colour < 3 ? 19 : 52;
      c.Draw(out.Svg("shadow", palette), cx - side * 0.6 + 2, cy - side * 0.6 + 3, side * 1.2, side * 1.2);
      DrawBubble(out, c, BubbleVars(palette, set, colour), set, cx - side / 2, cy - side / 2, side);
    }
    out.Add(set == 0 ? "BUBLESKINS" : "BUBLESKINS_" + std::to_string(set), c);
  }

  for (int colour = 0; colour < kColours; ++colour) {
    WriteGameXml(gameFolder + "/bubble" + std::to_string(colour) + ".xml",
                 AnimationXml(BubbleClips(40, false)));
    WriteGameXml(gameFolder + "/bubblesm" + std::to_string(colour) + ".xml",
                 AnimationXml(BubbleClips(20, false)));
  }
  WriteGameXml(gameFolder + "/shadow.xml", AnimationXml(BubbleClips(40, true)));
  WriteGameXml(gameFolder + "/shadowsm.xml", AnimationXml(BubbleClips(20, true)));
  for (int set = 0; set < kSets; ++set)
    for (int graphics = 1; graphics <= 2; ++graphics) {
      const std::string prefix = graphics == 1 ? "BL" : "BS";
      const std::string anim = graphics == 1 ? "bubble" : "bubblesm";
      const std::string shadow = (graphics == 1 ? "SHL" : "SHS") + std::to_string(set);
      std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Graphics ParticlesOffset=\"" +
                        std::string(graphics == 1 ? "0" : "20") + "\">\n";
      for (int colour = 0; colour < kColours; ++colour)
        xml += "  <Bubble BaseFrameLabel=\"" + prefix + std::to_string(set) + "_" + std::to_string(colour) +
               "\" AnimatorName=\"" + anim + std::to_string(colour) + ".xml\"/>\n";
      xml += "  <Shadow BaseFrameLabel1=\"" + shadow + "\" BaseFrameLabel2=\"" + shadow +
             "\" BaseFrameLabel3=\"" + shadow + "\" AnimatorName=\"" +
             (graphics == 1 ? "shadow.xml" : "shadowsm.xml") + "\"/>\n";
      xml += "</Graphics>\n";
      WriteGameXml(
          gameFolder + "/graphics" + std::to_string(graphics) + "_" + std::to_string(set + 1) + ".xml", xml);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 5 && args[0] == "bubbles") {
      Output out(args[1], args[3]);
      if (std::system(("mkdir -p '" + args[4] + "'").c_str()) != 0) throw Failure("cannot make " + args[4]);
      MakeBubbles(out, ReadPalette(args[1] + "/palettes/skin" + args[2] + ".txt"), args[4]);
      std::printf("%d pictures\n", out.Count());
      return 0;
    }
  } catch (const Failure& failure) {
    std::fprintf(stderr, "qart: %s\n", failure.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qart: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: qart bubbles SRC SKIN WORK GAMEFOLDER\n"
               "       qart interface SRC SKIN WORK\n"
               "       qart particles SRC SKIN WORK\n"
               "       qart common SRC WORK\n");
  return 2;
}
