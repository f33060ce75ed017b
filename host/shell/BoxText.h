#pragma once
// A message box's text: its clusters measured and its lines drawn with the
// box's faces (BoxFaces), each letter from the face that has it. A letter
// that no installed face has is drawn as the main face's box, except the
// joiners and selectors, which are drawn as nothing, and a mark drawn with
// the letter before it (an accent, a skin tone), which is left out.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/shell/BoxFaces.h"

namespace host {

// Pixels 0xRRGGBB, row after row.
struct BoxPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;

  BoxPixels(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h) {}
  // Lays `colour` over the pixel (x, y), `cover` of 255 of it; outside the
  // picture nothing.
  void Blend(int x, int y, uint32_t colour, unsigned cover);
  // Fills the rectangle of its top left corner (x, y), clipped.
  void Fill(int x, int y, int w, int h, uint32_t colour);
};

class BoxText {
 public:
  explicit BoxText(BoxFaces& faces) : faces_(faces) {}

  // Whether there is a face to draw with.
  bool Ready() const { return faces_.Main() != nullptr; }
  // The distance from a line's top to its baseline, and from one line's
  // top to the next's.
  int Ascent() const;
  int LineHeight() const;

  // The width of a cluster (TextClusters.h), in pixels.
  size_t ClusterWidth(const std::string& cluster);
  // The width of a line.
  int Width(const std::string& line);

  // Draws `line` in `colour` with its baseline at `baseline`, from `x`.
  void Draw(BoxPixels& pixels, int x, int baseline, const std::string& line, uint32_t colour);

 private:
  struct Glyph {
    FT_Face face = nullptr;
    FT_UInt index = 0;
  };
  // The glyphs a cluster is drawn with, in order.
  std::vector<Glyph> GlyphsOf(const std::string& cluster);
  // A glyph loaded into its face's slot, rendered when `render` is true.
  static bool Load(const Glyph& glyph, bool render);

  BoxFaces& faces_;
  std::map<std::string, size_t> widths_;  // by cluster
};

}  // namespace host
