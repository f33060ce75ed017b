// qart: renders the game's pictures from the SVG sources in data/pictures
// and writes what the packers and the game read next to them:
//
//   qart bubbles SRC SKIN WORK GAMEFOLDER   one bubble-skin folder
//   qart interface SRC SKIN WORK            one interface skin
//   qart particles SRC SKIN WORK            one skin's particle sprites
//   qart common SRC WORK                    the skin-independent images
//   qart icons SRC WORK GAMEFOLDER [HICOLOR] the programs' icons
//
// SRC is data/pictures (templates in svg/, palettes in palettes/skinSKIN.txt).
// Every mode writes its pictures as PNG files into WORK/png and a qpack list
// WORK/pack.list in index order; "interface" also writes the backgrounds as
// WORK/bg<N>.png with WORK/resources.list ("N KIND PICTURE" per line, the
// qres kind); "bubbles" writes the bubble graphics and animation files,
// scrambled as the game reads them, into GAMEFOLDER; "icons" writes
// GAMEFOLDER/icons/101.bmp (64 x 64) and 102.bmp (32 x 32), and with HICOLOR
// the desktop's icons HICOLOR/<N>x<N>/apps/quorvel.png (48, 64, 128, 256) and
// HICOLOR/scalable/apps/quorvel.svg, all of one SVG picture.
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

#include "base/data/Scrambling.h"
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

void MakeFolder(const std::string& folder) {
  if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) throw Failure("cannot make " + folder);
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
    MakeFolder(work + "/png");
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
  void Add(const std::string& name, const Canvas& canvas, int type = 2) { Add(name, canvas.Picture(), type); }
  void Add(const std::string& name, const RgbaImage& picture, int type = 2) {
    if (name.size() > 19) throw Failure("name too long: " + name);
    const std::string file = "png/" + name + ".png";
    if (!WritePng(work_ + "/" + file, picture)) throw Failure("cannot write " + file);
    list_ << name << ' ' << type << ' ' << file << (type == 23 ? " quality=92" : "") << '\n';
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
      ("<path d='M50 28 L55.6 43.5 L72 43.8 L59 53.8 L63.6 69.5 L50 60.2 L36.4 69.5 L41 53.8 L28 43.8 "
       "L44.4 43.5 Z'/>"),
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
  const int appearAlpha[] = {40, 110, 180, 230, 255};  // the first frame never invisible
  for (int i = 0; i < 5; ++i) {
    const std::string label = i == 0 ? "stAppear" : i == 4 ? "stAppearEnd" : "";
    f.push_back({label, label.empty() ? "" : "acNone", "", appearAlpha[i],
                 shadow ? 0 : (i < 2 ? kAppearFrame : 0), dx, dy});
  }
  // The held clips are long enough that no start can step over their loop
  // frame: a clip started from a key frame's report advances up to three
  // frames at once (the jump steps, the clip steps, then the reporting step
  // goes on), and a bubble that ran past "stDefaultHold" would pulse as if
  // highlighted for ever.
  f.push_back({"stDefault", "acNone", "", 255, 0, dx, dy});
  f.push_back({"", "", "", 255, 0, dx, dy});
  f.push_back({"", "", "", 255, 0, dx, dy});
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

// ---------------------------------------------------------------- interface

// Palette values every interface template may use, with the shades of the
// accent (ACC_), button (BTN_) and panel (PAN_) colours.
Vars InterfaceVars(const Vars& palette) {
  Vars vars = palette;
  AddShades(vars, "ACC_", ParseColour(palette.at("accent")));
  AddShades(vars, "BTN_", ParseColour(palette.at("button")));
  AddShades(vars, "PAN_", ParseColour(palette.at("panel")));
  return vars;
}

std::string Circle(double cx, double cy, double r, const std::string& attributes) {
  return "<circle cx='" + Num(cx) + "' cy='" + Num(cy) + "' r='" + Num(r) + "' " + attributes + "/>";
}

struct Box {
  double x, y, w, h;
};

// The scattered shapes of a background (bubbles, stars or sparkles by the
// skin's style), from a fixed seed; none reaches into the boxes kept clear
// (the field wells, where they would read as bubbles in play).
std::string BackgroundShapes(const Vars& vars, uint32_t seed, const std::vector<Box>& clear) {
  Random random(seed);
  auto blocked = [&clear](double cx, double cy, double r) {
    for (const Box& b : clear)
      if (cx + r > b.x && cx - r < b.x + b.w && cy + r > b.y && cy - r < b.y + b.h) return true;
    return false;
  };
  auto Circle = [&blocked](double cx, double cy, double r, const std::string& attributes) {
    return blocked(cx, cy, r) ? std::string() : ::Circle(cx, cy, r, attributes);
  };
  const std::string shape = vars.at("bg_shape");
  const int style = std::atoi(vars.at("style").c_str());
  std::string svg;
  for (int i = 0; i < 12; ++i)
    svg += Circle(random.Uniform(0, 800), random.Uniform(0, 600), random.Uniform(30, 90),
                  "fill='" + shape + "' fill-opacity='" + Num(random.Uniform(0.03, 0.09)) + "'");
  if (style == 1) {
    for (int i = 0; i < 45; ++i) {
      const double r = 2 + 24 * std::pow(random.Uniform(0, 1), 2.2);
      const double x = random.Uniform(0, 800), y = random.Uniform(0, 600);
      svg += Circle(x, y, r,
                    "fill='#ffffff' fill-opacity='0.06' stroke='" + shape + "' stroke-width='" +
                        Num(r > 10 ? 1.6 : 1) + "' stroke-opacity='" + Num(random.Uniform(0.25, 0.55)) + "'");
      svg += Circle(x - r * 0.4, y - r * 0.4, r * 0.22, "fill='#ffffff' fill-opacity='0.55'");
    }
  } else if (style == 2) {
    for (int i = 0; i < 90; ++i)
      svg +=
          Circle(random.Uniform(0, 800), 330 * std::pow(random.Uniform(0, 1), 1.4), random.Uniform(0.6, 1.8),
                 "fill='#ffffff' fill-opacity='" + Num(random.Uniform(0.3, 0.9)) + "'");
  } else {
    for (int i = 0; i < 70; ++i) {
      const double x = random.Uniform(0, 800), y = random.Uniform(400, 595);
      const char* const colours[] = {"#ffffff", "#fff07a", "#ffb0d0", "#c8b8ff"};
      svg += Circle(x, y, random.Uniform(1.6, 3.6),
                    std::string("fill='") + colours[random.Below(4)] + "' fill-opacity='0.85'");
    }
    for (int i = 0; i < 18; ++i) {
      const double x = random.Uniform(0, 800), y = random.Uniform(0, 320), r = random.Uniform(3, 8);
      if (blocked(x, y, r)) continue;
      svg += "<path d='M" + Num(x) + " " + Num(y - r) + " Q" + Num(x) + " " + Num(y) + " " + Num(x + r) +
             " " + Num(y) + " Q" + Num(x) + " " + Num(y) + " " + Num(x) + " " + Num(y + r) + " Q" + Num(x) +
             " " + Num(y) + " " + Num(x - r) + " " + Num(y) + " Q" + Num(x) + " " + Num(y) + " " + Num(x) +
             " " + Num(y - r) + "Z' fill='#ffffff' fill-opacity='" + Num(random.Uniform(0.5, 0.9)) + "'/>";
    }
  }
  return svg;
}

void DrawBackground(Output& out, Canvas& canvas, const Vars& vars, uint32_t seed,
                    const std::vector<Box>& clear = {}) {
  Vars v = vars;
  v["W"] = std::to_string(canvas.Width());
  v["H"] = std::to_string(canvas.Height());
  v["SHAPES"] = BackgroundShapes(vars, seed, clear);
  canvas.DrawFull(out.Svg("bg_" + vars.at("style"), v));
}

void DrawWell(Output& out, Canvas& canvas, const Vars& vars, int x, int y, int w, int h) {
  Vars v = vars;
  v["X"] = std::to_string(x);
  v["Y"] = std::to_string(y);
  v["WW"] = std::to_string(w);
  v["WH"] = std::to_string(h);
  canvas.DrawFull(out.Svg("well", v));
}

// The three looks of a button: normal, hover, pressed.
Vars ButtonState(const Vars& vars, int state) {
  Vars v = vars;
  const Rgb button = ParseColour(vars.at("button")), hi = ParseColour(vars.at("button_hi"));
  v["EDGE"] = vars.at("button_edge");
  v["GLOWC"] = vars.at("accent");
  v["EXTRA"] = "";
  if (state == 0) {
    v["TOP"] = Hex(Mix(button, kWhite, 0.3)), v["BOT"] = Hex(Mix(button, kBlack, 0.35));
    v["GLOW"] = "0", v["DY"] = "0", v["GLOSS"] = "0.55", v["SHADE"] = "0";
  } else if (state == 1) {
    v["TOP"] = Hex(Mix(hi, kWhite, 0.35)), v["BOT"] = Hex(Mix(hi, kBlack, 0.2));
    v["GLOW"] = "0.85", v["DY"] = "0", v["GLOSS"] = "0.65", v["SHADE"] = "0";
  } else {
    v["TOP"] = Hex(Mix(button, kBlack, 0.35)), v["BOT"] = Hex(Mix(button, kWhite, 0.1));
    v["GLOW"] = "0.5", v["DY"] = "1.5", v["GLOSS"] = "0.25", v["SHADE"] = "0.35";
  }
  return v;
}

void AddButton(Output& out, const Vars& vars, const std::string& name, int w, int h,
               const std::string& extra = "") {
  for (int state = 0; state < 3; ++state) {
    Vars v = ButtonState(vars, state);
    v["W"] = std::to_string(w);
    v["H"] = std::to_string(h);
    v["EXTRA"] = state == 2 ? "<g transform='translate(0 1.5)'>" + extra + "</g>" : extra;
    Canvas c(w, h);
    c.DrawFull(out.Svg("button", v));
    out.Add(state == 0 ? name : name + "_" + std::to_string(state), c);
  }
}

void AddRoundButton(Output& out, const Vars& vars, const std::string& name, int side,
                    const std::string& glyph) {
  for (int state = 0; state < 3; ++state) {
    Vars v = ButtonState(vars, state);
    v["GLYPH"] = glyph;
    Canvas c(side, side);
    c.DrawFull(out.Svg("round_button", v));
    out.Add(state == 0 ? name : name + "_" + std::to_string(state), c);
  }
}

// Check box or radio button: unchecked normal, hover, pressed, then checked.
void AddToggle(Output& out, const Vars& vars, const std::string& name, const std::string& svg) {
  const Rgb panel = ParseColour(vars.at("panel"));
  for (int frame = 0; frame < 6; ++frame) {
    const int state = frame % 3;
    Vars v = vars;
    v["TOP"] = Hex(Mix(panel, kBlack, state == 2 ? 0.45 : 0.25));
    v["BOT"] = Hex(Mix(panel, kWhite, state == 1 ? 0.3 : 0.15));
    v["EDGE"] = state == 1 ? vars.at("ACC_PALE") : vars.at("panel_edge");
    v["GLOWC"] = vars.at("accent");
    v["GLOW"] = state == 1 ? "0.8" : "0";
    v["DY"] = state == 2 ? "2" : "0";
    v["MARK"] = vars.at("accent2");
    v["CHECK"] = frame >= 3 ? "1" : "0";
    Canvas c(30, 30);
    c.DrawFull(out.Svg(svg, v));
    out.Add(frame == 0 ? name : name + "_" + std::to_string(frame), c);
  }
}

void AddTrack(Output& out, const Vars& vars, const std::string& name, int w, int h, bool active) {
  Vars v = vars;
  v["W"] = std::to_string(w), v["H"] = std::to_string(h);
  v["R"] = Num(std::min(w, h) / 2.0 - 0.5);
  v["VX"] = w > h ? "0" : "1", v["VY"] = w > h ? "1" : "0";
  v["DARK"] = vars.at("PAN_DEEP");
  v["FILL"] = active ? vars.at("ACC_DARK") : vars.at("panel");
  v["EDGE"] = active ? vars.at("ACC_PALE") : vars.at("panel_edge");
  Canvas c(w, h);
  c.DrawFull(out.Svg("track", v));
  out.Add(name, c);
}

void AddKnob(Output& out, const Vars& vars, const std::string& name, int side, bool active) {
  Vars v = vars;
  v["TOP"] = active ? vars.at("ACC_LIGHT") : vars.at("button_hi");
  v["BOT"] = active ? vars.at("ACC_DARK") : vars.at("BTN_DARK");
  v["EDGE"] = vars.at("button_edge");
  v["GLOWC"] = vars.at("accent");
  v["GLOW"] = active ? "0.8" : "0";
  Canvas c(side, side);
  c.DrawFull(out.Svg("knob", v));
  out.Add(name, c);
}

constexpr int kJpegArea = 30000;

void AddPanel(Output& out, const Vars& vars, const std::string& name, int w, int h, double radius,
              double opacity) {
  Vars v = vars;
  v["W"] = std::to_string(w), v["H"] = std::to_string(h);
  v["R"] = Num(radius), v["OPACITY"] = Num(opacity), v["EXTRA"] = "";
  Canvas c(w, h);
  c.DrawFull(out.Svg("panel", v));
  // Large panels are soft gradients: JPEG colours with a plane keep them small.
  out.Add(name, c, w * h > kJpegArea ? 23 : 2);
}

void AddSized(Output& out, const Vars& vars, const std::string& name, const std::string& svg, int w, int h) {
  Vars v = vars;
  v["W"] = std::to_string(w), v["H"] = std::to_string(h);
  Canvas c(w, h);
  c.DrawFull(out.Svg(svg, v));
  out.Add(name, c);
}

// Avatar n: a creature put together from the template's parts, its colours
// from the bubble palette.
void AddAvatar(Output& out, const Vars& vars, int n) {
  static const char* const kEars[] = {"", "EARS_CAT", "EARS_BEAR", "ANTENNA", "SPROUT"};
  static const char* const kEyes[] = {"EYES_ROUND", "EYES_HAPPY", "EYES_BIG", "EYES_SLEEPY", "EYES_CYCLOPS"};
  static const char* const kMouths[] = {"MOUTH_SMILE", "MOUTH_OPEN", "MOUTH_O", "MOUTH_GRIN", "MOUTH_CAT"};
  static const char* const kParts[] = {
      "EARS_CAT",   "EARS_BEAR",   "ANTENNA",      "SPROUT",      "EYES_ROUND", "EYES_HAPPY",
      "EYES_BIG",   "EYES_SLEEPY", "EYES_CYCLOPS", "MOUTH_SMILE", "MOUTH_OPEN", "MOUTH_O",
      "MOUTH_GRIN", "MOUTH_CAT",   "BLUSH",        "GLASSES",     "BOW"};
  Vars v = vars;
  for (const char* part : kParts) v[part] = "0";
  const std::string ears = kEars[n % 5];
  if (!ears.empty()) v[ears] = "1";
  v[kEyes[(n / 5 + n) % 5]] = "1";
  v[kMouths[(n * 3 + n / 5) % 5]] = "1";
  if (n % 3 == 1) v["BLUSH"] = "1";
  if (n % 7 == 3 && v["EYES_CYCLOPS"] == "0") v["GLASSES"] = "1";
  if (n % 6 == 2) v["BOW"] = "1";
  v["LOOK"] = Num((n % 3 - 1) * 1.5);
  AddShades(v, "B_", ParseColour(vars.at("bubble" + std::to_string(n % 6))));
  const Rgb bg = ParseColour(vars.at("bubble" + std::to_string((n + 2 + n / 6) % 6)));
  v["BG1"] = Hex(Mix(bg, kWhite, 0.6));
  v["BG2"] = Hex(Mix(bg, kWhite, 0.2));
  v["ACCENT"] = vars.at("bubble" + std::to_string((n + 3) % 6));
  Canvas c(110, 110);
  c.DrawFull(out.Svg("avatar", v));
  out.Add(n == 0 ? "AVATARS" : "AVATARS_" + std::to_string(n), c);
}

// The how-to-play screen's pictures: the demo's pointer, a mouse with its
// left button up and pressed, the screensaver on a monitor, and the frames
// of the demo field, its gauge and its page text.
void AddHowToPlay(Output& out, const Vars& vars) {
  AddSized(out, vars, "HTP_POINTER", "htp_pointer", 40, 40);
  for (int pressed = 0; pressed < 2; ++pressed) {
    Vars v = vars;
    v["LB_OPACITY"] = pressed != 0 ? "0.95" : "0";
    v["RAY_OPACITY"] = pressed != 0 ? "1" : "0";
    AddSized(out, v, pressed != 0 ? "HTP_MOUSE_PRESS" : "HTP_MOUSE", "htp_mouse", 80, 110);
  }
  AddSized(out, vars, "HTP_SCRSAVER", "htp_screen", 240, 170);
  AddPanel(out, vars, "HTP_WELL", 232, 340, 14, 0.5);
  AddPanel(out, vars, "HTP_GAUGE", 130, 34, 15, 0.85);
  AddPanel(out, vars, "HTP_PANEL", 440, 170, 16, 0.85);
}

// A rounded rectangle as the current path.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void MakeInterface(Output& out, const std::string& src, const std::string& skin) {
  const Vars vars = InterfaceVars(ReadPalette(src + "/palettes/skin" + skin + ".txt"));
  const int skinNumber = std::atoi(skin.c_str());

  AddButton(out, vars, "BTN_L", 260, 56);
  AddButton(out, vars, "BTN_M", 180, 46);
  AddButton(out, vars, "BTN_S", 120, 38);
  const std::string line = "fill='none' stroke-width='11'";
  AddRoundButton(out, vars, "BTN_LEFT", 44, "<path d='M58 28 L36 49 L58 70' " + line + "/>");
  AddRoundButton(out, vars, "BTN_RIGHT", 44, "<path d='M42 28 L64 49 L42 70' " + line + "/>");
  AddRoundButton(out, vars, "BTN_UP", 32, "<path d='M29 58 L50 37 L71 58' " + line + "/>");
  AddRoundButton(out, vars, "BTN_DOWN", 32, "<path d='M29 41 L50 62 L71 41' " + line + "/>");
  AddRoundButton(out, vars, "BTN_CLOSE", 36,
                 "<path d='M34 33 L66 65 M66 33 L34 65' fill='none' stroke-width='10'/>");
  AddRoundButton(out, vars, "BTN_PLUS", 44,
                 "<path d='M50 27 V71 M28 49 H72' fill='none' stroke-width='10'/>");
  std::string bars;
  for (int i = 0; i < 3; ++i)
    bars += "<rect x='46' y='" + std::to_string(10 + i * 6) +
            "' width='28' height='3.5' rx='1.75' fill='#ffffff'/>";
  AddButton(out, vars, "BTN_MENU", 120, 38, bars);
  AddToggle(out, vars, "CHECKBOX", "checkbox");
  AddToggle(out, vars, "RADIO", "radio");
  AddTrack(out, vars, "SLD_TRACK", 220, 14, false);
  AddKnob(out, vars, "SLD_THUMB", 26, false);
  AddTrack(out, vars, "SLD_TRACK_A", 220, 14, true);
  AddKnob(out, vars, "SLD_THUMB_A", 26, true);
  AddTrack(out, vars, "SLDV_TRACK", 14, 200, false);
  AddKnob(out, vars, "SLDV_THUMB", 22, false);
  AddTrack(out, vars, "SLDV_TRACK_A", 14, 200, true);
  AddKnob(out, vars, "SLDV_THUMB_A", 22, true);
  AddPanel(out, vars, "PB_BACK", 320, 28, 12, 0.92);
  AddSized(out, vars, "PB_BAR", "pb_bar", 308, 16);
  AddSized(out, vars, "PB_CAP1", "pb_cap", 10, 16);
  AddSized(out, vars, "PB_CAP2", "pb_cap", 10, 16);
  AddSized(out, vars, "PB_FRONT", "glass_front", 320, 28);
  AddPanel(out, vars, "GAUGE_BACK", 164, 34, 15, 0.85);
  AddPanel(out, vars, "PANEL_FIELD", 440, 560, 18, 0.5);
  AddPanel(out, vars, "PANEL_FIELD_S", 232, 290, 14, 0.5);
  AddPanel(out, vars, "PANEL_INFO", 300, 80, 16, 0.85);
  AddPanel(out, vars, "PANEL_AVATAR", 124, 124, 18, 0.85);
  AddPanel(out, vars, "PANEL_EDIT", 260, 36, 10, 0.95);
  AddPanel(out, vars, "PANEL_LIST", 400, 280, 14, 0.8);
  AddPanel(out, vars, "PANEL_PREVIEW", 196, 88, 14, 0.8);
  AddPanel(out, vars, "INTRO_BAR_BACK", 412, 36, 14, 0.85);
  {
    Canvas c(3, 22);
    cairo_set_source_rgba(c.Context(), 1, 1, 1, 0.95);
    cairo_paint(c.Context());
    out.Add("CARET", c);
  }
  for (int n = 1; n <= 3; ++n) {
    const Vars other = InterfaceVars(ReadPalette(src + "/palettes/skin" + std::to_string(n) + ".txt"));
    Canvas full(800, 600);
    DrawBackground(out, full, other, 1);
    Canvas c(120, 90);
    cairo_t* cr = c.Context();
    // Rounded like its frame: nothing of the picture outside the corners.
    RoundedRect(cr, 0, 0, 120, 90, 5);
    cairo_clip(cr);
    cairo_scale(cr, 120.0 / 800, 90.0 / 600);
    c.Paste(full, 0, 0);
    cairo_identity_matrix(cr);
    cairo_reset_clip(cr);
    Vars v = other;
    v["W"] = "120", v["H"] = "90", v["R"] = "4";
    c.DrawFull(out.Svg("frame", v));
    out.Add("SKINPREV" + std::to_string(n), c);
  }
  for (int colour = 0; colour <= kColours; ++colour) {
    Vars v = vars;
    AddShades(v, "", ParseColour(vars.at("bubble" + std::to_string(colour % kColours))));
    Canvas c(64, 64);
    if (colour < kColours) {
      c.DrawFull(out.Svg("float_bubble", v));
      out.Add(colour == 0 ? "FLOATB" : "FLOATB_" + std::to_string(colour), c);
    } else {
      v["BASE"] = "#ffffff", v["PALE"] = "#ffffff", v["PHASE"] = "2";
      c.DrawFull(out.Svg("burst", v));
      out.Add("FLOATB_POP", c);
    }
  }
  {
    Canvas c(120, 70);
    c.DrawFull(out.Svg("shooter", vars));
    out.Add("SHOOTER", c);
  }
  {
    Canvas c(90, 86);
    c.DrawFull(out.Svg("gun", vars));
    out.Add("GUN", c);
  }
  {
    Canvas c(32, 32);
    c.DrawFull(out.Svg("cursor", vars));
    out.Add("CURSOR", c);
  }
  for (int n = 0; n < 25; ++n) AddAvatar(out, vars, n);
  AddSized(out, vars, "INTRO_PROGRESS_BAR", "pb_bar", 400, 24);
  AddHowToPlay(out, vars);
  // The title as a particle button: normal, lit by a glow of the skin's
  // accent (hover), pressed a little darker. A faint plate fills its box,
  // so that the pointer finds it anywhere in the box, not on the letters
  // alone (the look hits where the picture is not fully clear). The plate
  // is the menu's own backdrop where the title rests (160, 20), so it does
  // not show.
  const uint32_t seed = static_cast<uint32_t>(skinNumber) * 100;
  Canvas menuBackdrop(800, 600);
  DrawBackground(out, menuBackdrop, vars, seed + 1);
  for (int frame = 0; frame < 3; ++frame) {
    Canvas c(480, 140);
    cairo_t* cr = c.Context();
    RoundedRect(cr, 0, 0, 480, 140, 24);
    cairo_clip(cr);
    c.Paste(menuBackdrop, -160, -20, 17 / 255.0);
    cairo_reset_clip(cr);
    if (frame == 1) {
      const Rgb glow = ParseColour(vars.at("accent"));
      cairo_save(cr);
      cairo_translate(cr, 240, 70);
      cairo_scale(cr, 1.0, 0.3);
      cairo_pattern_t* light = cairo_pattern_create_radial(0, 0, 20, 0, 0, 235);
      cairo_pattern_add_color_stop_rgba(light, 0, glow.r, glow.g, glow.b, 0.7);
      cairo_pattern_add_color_stop_rgba(light, 1, glow.r, glow.g, glow.b, 0.0);
      cairo_set_source(cr, light);
      cairo_arc(cr, 0, 0, 235, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_pattern_destroy(light);
      cairo_restore(cr);
    }
    c.DrawFull(out.Svg("logo", {}));
    if (frame == 2) {
      cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    out.Add(frame == 0 ? "PBTN_LOGO" : "PBTN_LOGO_" + std::to_string(frame), c);
  }

  // Backgrounds: resource files, not packed.
  std::ofstream resources(out.Work() + "/resources.list", std::ios::binary | std::ios::trunc);
  for (int n : {1, 2, 3, 7, 8}) {
    // The wells behind the fields: solo 420 wide at (190, 40) with its gun
    // below; in a duel the player's at (40, 40) and the opponent's half-size
    // field at (545, 150).
    std::vector<Box> wells;
    if (n == 2) wells = {{180, 30, 440, 560}};
    if (n == 3) wells = {{30, 30, 440, 560}, {534, 140, 232, 290}};
    Canvas c(800, 600);
    DrawBackground(out, c, vars, seed + static_cast<uint32_t>(n), wells);
    for (const Box& b : wells)
      DrawWell(out, c, vars, static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.w),
               static_cast<int>(b.h));
    if (n == 8) {
      cairo_set_source_rgba(c.Context(), 0, 0, 0, 0.35);
      cairo_paint(c.Context());
    }
    out.WriteSide("bg" + std::to_string(n) + ".png", c);
    resources << n << " jpeg bg" << n << ".png\n";
  }
  const int popups[3][3] = {{4, 400, 260}, {5, 520, 400}, {6, 640, 480}};
  for (const auto& popup : popups) {
    Vars v = vars;
    v["W"] = std::to_string(popup[1]), v["H"] = std::to_string(popup[2]);
    v["R"] = "24";
    Canvas c(popup[1], popup[2]);
    c.DrawFull(out.Svg("popup", v));
    out.WriteSide("bg" + std::to_string(popup[0]) + ".png", c);
    resources << popup[0] << " jpm bg" << popup[0] << ".png\n";
  }
}

// ---------------------------------------------------------------- particles

// A group of particle sprites: +0 in `first` colour, then the six bubble
// colours of the skin.
void AddColourGroup(Output& out, const Vars& vars, const std::string& name, const std::string& svg, int side,
                    const std::string& first) {
  for (int i = 0; i <= kColours; ++i) {
    Vars v = vars;
    AddShades(v, "", ParseColour(i == 0 ? first : vars.at("bubble" + std::to_string(i - 1))));
    Canvas c(side, side);
    c.DrawFull(out.Svg(svg, v));
    out.Add(i == 0 ? name : name + "_" + std::to_string(i), c);
  }
}

void MakeParticles(Output& out, const Vars& vars) {
  AddColourGroup(out, vars, "P_DISC", "p_disc", 32, "#ffffff");
  AddColourGroup(out, vars, "P_SPARK", "p_spark", 24, "#fff4c0");
  AddColourGroup(out, vars, "P_STAR", "p_star", 32, "#ffc83a");
  for (int frame = 0; frame < 6; ++frame) {
    Vars v = vars;
    AddShades(v, "", ParseColour(vars.at("accent")));
    v["BASE"] = v["PALE"];
    v["FRAME"] = std::to_string(frame);
    Canvas c(64, 64);
    c.DrawFull(out.Svg("p_ring", v));
    out.Add(frame == 0 ? "P_RING" : "P_RING_" + std::to_string(frame), c);
  }
  {
    Vars v = vars;
    AddShades(v, "", ParseColour(vars.at("accent")));
    Canvas c(96, 96);
    c.DrawFull(out.Svg("p_glow", v));
    out.Add("P_GLOW", c);
  }
  for (int colour = 0; colour < kColours; ++colour) {
    Vars v = vars;
    AddShades(v, "", ParseColour(vars.at("bubble" + std::to_string(colour))));
    Canvas c(16, 16);
    c.DrawFull(out.Svg("p_shard", v));
    out.Add(colour == 0 ? "P_SHARD" : "P_SHARD_" + std::to_string(colour), c);
  }
  for (int frame = 0; frame < 8; ++frame) {
    Vars v = vars;
    AddShades(v, "", ParseColour(vars.at("accent2")));
    v["ANGLE"] = Num(frame * 11.25);
    v["SIZE"] = Num(0.55 + 0.45 * std::sin(frame * M_PI / 8));
    Canvas c(32, 32);
    c.DrawFull(out.Svg("p_twinkle", v));
    out.Add(frame == 0 ? "P_TWINKLE" : "P_TWINKLE_" + std::to_string(frame), c);
  }
  for (const char* shape : {"star", "heart", "circle"}) {
    Canvas c(128, 128);
    c.DrawFull(out.Svg(std::string("shape_") + shape, vars));
    std::string name = std::string("SHAPE_") + shape;
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    out.Add(name, c);
  }
}

// ------------------------------------------------------------------- common

// The gauge font: one strip, row 0 spare, glyphs cut at black marker
// pixels of row 1: glyph 0 the empty cell, glyph 1 the filled one.
RgbaImage GaugeStrip(Output& out) {
  constexpr int kCellWidth = 18, kCellHeight = 24;
  RgbaImage strip;
  strip.width = 2 * (kCellWidth + 1);
  strip.height = kCellHeight + 1;
  strip.rgba.assign(static_cast<size_t>(strip.width) * strip.height * 4, 0);
  for (int glyph = 0; glyph < 2; ++glyph) {
    Canvas c(kCellWidth, kCellHeight);
    Vars v;
    v["FULL"] = glyph == 0 ? "0" : "1";
    c.DrawFull(out.Svg("gauge_cell", v));
    const RgbaImage cell = c.Picture();
    const int left = glyph * (kCellWidth + 1);
    for (int y = 0; y < kCellHeight; ++y)
      for (int x = 0; x < kCellWidth; ++x) std::memcpy(strip.At(left + x, y + 1), cell.At(x, y), 4);
    // Row 1 inside a glyph must never read as a marker: transparent white.
    for (int x = 0; x < kCellWidth; ++x) {
      uint8_t* p = strip.At(left + x, 1);
      p[0] = p[1] = p[2] = 255, p[3] = 0;
    }
    uint8_t* marker = strip.At(left + kCellWidth, 1);
    marker[0] = marker[1] = marker[2] = 0, marker[3] = 255;
  }
  for (int x = 0; x < strip.width; ++x) {
    uint8_t* p = strip.At(x, 0);
    p[0] = p[1] = p[2] = 255, p[3] = 0;
  }
  return strip;
}

void MakeCommon(Output& out) {
  {
    Canvas c(480, 140);
    c.DrawFull(out.Svg("logo", {}));
    out.Add("LOGO", c);
  }
  {
    Canvas c(360, 60);
    c.DrawFull(out.Svg("logo_studio", {}));
    out.Add("LOGO_STUDIO", c);
  }
  out.Add("GAUGE_CELLS", GaugeStrip(out));
}

// Replaces every `from` in `text` by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The programs' icon: a cluster of three glossy bubbles of the first skin's
// palette, as one 64 x 64 SVG document. Each bubble is its template nested at
// its place, its ids made its own so that the three do not share gradients.
std::string IconSvg(Output& out, const std::string& src) {
  const Vars palette = ReadPalette(src + "/palettes/skin1.txt");
  const struct {
    int colour;
    double x, y;
  } bubbles[] = {{2, 17, 2}, {3, 33, 30}, {0, 1, 30}};
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n";
  int n = 0;
  for (const auto& b : bubbles) {
    const std::string prefix = "b" + std::to_string(++n) + "-";
    std::string bubble = out.Svg(kBubbleStyles[0], BubbleVars(palette, 0, b.colour));
    bubble = ReplaceAll(ReplaceAll(bubble, "id=\"", "id=\"" + prefix), "url(#", "url(#" + prefix);
    const size_t open = bubble.find("<svg ");
    if (open == std::string::npos) throw Failure("the bubble template is no SVG document");
    bubble.insert(open + 5, "x=\"" + Num(b.x) + "\" y=\"" + Num(b.y) + "\" width=\"31\" height=\"31\" ");
    svg += bubble;
  }
  return svg + "</svg>\n";
}

// The window icons GAMEFOLDER/icons/101.bmp (64) and 102.bmp (32) and, with
// a HICOLOR folder, the desktop's icons in its theme layout: PNGs of 48 to
// 256 pixels and the SVG itself as the scalable one. Every size is rendered
// from the vector picture, so the small ones stay crisp.
void MakeIcons(Output& out, const std::string& src, const std::string& gameFolder,
               const std::string& hicolor) {
  const std::string svg = IconSvg(out, src);
  const auto render = [&svg](int side) {
    Canvas c(side, side);
    c.DrawFull(svg);
    return c.Picture();
  };
  MakeFolder(gameFolder + "/icons");
  for (const auto& [resource, side] : {std::pair{101, 64}, std::pair{102, 32}}) {
    const std::string path = gameFolder + "/icons/" + std::to_string(resource) + ".bmp";
    if (!WriteFileBytes(path, EncodeBmp32(render(side)))) throw Failure("cannot write " + path);
  }
  if (hicolor.empty()) return;
  for (int side : {48, 64, 128, 256}) {
    const std::string folder = hicolor + "/" + std::to_string(side) + "x" + std::to_string(side) + "/apps";
    MakeFolder(folder);
    if (!WritePng(folder + "/quorvel.png", render(side)))
      throw Failure("cannot write " + folder + "/quorvel.png");
  }
  const std::string scalable = hicolor + "/scalable/apps";
  MakeFolder(scalable);
  if (!WriteFileBytes(scalable + "/quorvel.svg", std::vector<uint8_t>(svg.begin(), svg.end())))
    throw Failure("cannot write " + scalable + "/quorvel.svg");
}

}  // namespace

// The font library behind SVG text keeps its caches until the process ends;
// leak checking in sanitizer builds passes over them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() == 5 && args[0] == "bubbles") {
      Output out(args[1], args[3]);
      MakeFolder(args[4]);
      MakeBubbles(out, ReadPalette(args[1] + "/palettes/skin" + args[2] + ".txt"), args[4]);
      std::printf("%d pictures\n", out.Count());
      return 0;
    }
    if (args.size() == 4 && args[0] == "particles") {
      Output out(args[1], args[3]);
      MakeParticles(out, InterfaceVars(ReadPalette(args[1] + "/palettes/skin" + args[2] + ".txt")));
      std::printf("%d pictures\n", out.Count());
      return 0;
    }
    if (args.size() == 3 && args[0] == "common") {
      Output out(args[1], args[2]);
      MakeCommon(out);
      std::printf("%d pictures\n", out.Count());
      return 0;
    }
    if ((args.size() == 4 || args.size() == 5) && args[0] == "icons") {
      Output out(args[1], args[2]);
      MakeIcons(out, args[1], args[3], args.size() == 5 ? args[4] : "");
      return 0;
    }
    if (args.size() == 4 && args[0] == "interface") {
      Output out(args[1], args[3]);
      MakeInterface(out, args[1], args[2]);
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
               "       qart common SRC WORK\n"
               "       qart icons SRC WORK GAMEFOLDER [HICOLOR]\n");
  return 2;
}
