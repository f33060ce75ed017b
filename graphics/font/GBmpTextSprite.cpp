/*
 * Shows a text as a row of glyph sprites made once, at creation, and reused for every text.
 * SetText resets them all, splits the text into lines and gives each to LayoutRun, which assigns
 * images and measures; PlaceHorizontal or PlaceVertical then sets the positions from the box
 * AlignBounds computes. A sprite's index is its character's position in the text, line breaks not
 * counted, and frame -1 marks a space or an unused sprite. Changes of font or format lay the text
 * out again, while colour, alpha and visibility only touch the sprites.
 */
#include "graphics/font/GBmpTextSprite.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "graphics/font/GBmpFont.h"
#include "graphics/sprite/GSprite.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/surface/ColourRamp.h"

namespace {

constexpr char16_t kSpace = 32;
constexpr int kBoundsMargin = 3;

// The alpha twin of a draw mode; modes without one stay.
uint8_t AlphaTwin(uint8_t mode) {
  constexpr uint8_t kTwins[][2] = {{dmOpaque, dmAlpha},
                                   {dmColourKey, dmColourKeyAlpha},
                                   {dmPlane, dmPlaneAlpha},
                                   {dmTablePlane, dmTablePlaneAlpha},
                                   {dmIndexed, dmIndexedAlpha},
                                   {dmIndexedColourKey, dmIndexedColourKeyAlpha},
                                   {dmIndexedPlane, dmIndexedPlaneAlpha}};
  // A mode that is already an alpha mode matches no first column and comes back unchanged.
  for (const auto& twin : kTwins) {
    if (twin[0] == mode) return twin[1];
  }
  return mode;
}

GFixed Pixels(int n) { return GFixed::FromInt(n); }

}  // namespace

GBmpTextSprite::GBmpTextSprite() { SetColour(0); }

GBmpTextSprite* GBmpTextSprite::Create(GBmpFont* font, int16_t capacity) {
  if (font == nullptr) return nullptr;
  auto* text = new (std::nothrow) GBmpTextSprite;
  if (text == nullptr) return nullptr;
  text->font = font;
  text->CreateGlyphs(std::max<int16_t>(capacity, 0));
  return text;
}

// The glyph sprites belong to the text; the font does not and is left alone.
GBmpTextSprite::~GBmpTextSprite() {
  for (int i = 0; i < glyphs.Count(); ++i) delete Glyph(i);
}

void GBmpTextSprite::CreateGlyphs(int16_t n) {
  for (int i = 0; i < n; ++i) {
    auto* sprite = new (std::nothrow) GSprite;
    if (sprite == nullptr) break;
    sprite->visible = 0;
    sprite->frame = Pixels(-1);
    sprite->SetPosition(x, y);
    sprite->colourTable = colourTable;
    const int count = glyphs.Count();
    // An unchanged count means the sprite was not stored. The text then makes do with the sprites
    // it has, and the capacity below is set to their real number.
    if (glyphs.Append(sprite) == count) {
      delete sprite;
      break;
    }
  }
  capacity = static_cast<int16_t>(glyphs.Count());
  ApplyDrawMode();
}

void GBmpTextSprite::ApplyDrawMode() {
  if (font == nullptr) return;
  const uint8_t type = font->GetStripType();
  // The font's strip type doubles as the draw mode of its glyphs, so a new font or a switch to
  // alpha must pass through here.
  const uint8_t mode = alphaMode ? AlphaTwin(type) : type;
  for (int i = 0; i < glyphs.Count(); ++i) Glyph(i)->drawMode = mode;
  ForceRedraw();
}

void GBmpTextSprite::ForceRedraw() {
  // -1 is no image's index, so the frame noted as drawn no longer matches a glyph that shows an
  // image.
  for (int i = 0; i < glyphs.Count(); ++i) Glyph(i)->drawnFrame = Pixels(-1);
}

void GBmpTextSprite::SetAlpha(uint8_t newAlpha) {
  // The first call switches the sprites to alpha modes for good: a later alpha of 255 does not
  // switch them back.
  if (!alphaMode) {
    alphaMode = 1;
    ApplyDrawMode();
  }
  for (int i = 0; i < glyphs.Count(); ++i) Glyph(i)->alpha = newAlpha;
  alpha = newAlpha;
}

void GBmpTextSprite::SetColour(uint32_t newColour) {
  colour = newColour;
  // Cleared first, so that an entry the ramp does not write cannot keep the old colour.
  std::fill(std::begin(colourTable), std::end(colourTable), 0u);
  BuildWhiteRamp(colour, colourTable);
  // The layer sees the same table; the new colours are for the owner to signal.
  ForceRedraw();
}

void GBmpTextSprite::SetVisible(int show) {
  const int16_t newHidden = show == 0 ? 1 : 0;
  if (newHidden == hidden) return;
  hidden = newHidden;
  for (int i = 0; i < glyphs.Count(); ++i) {
    GSprite* sprite = Glyph(i);
    // Spaces and unused sprites have frame -1 and stay invisible when the text is shown again.
    sprite->visible = show != 0 && sprite->frame.ToInt() >= 0 ? 1 : 0;
  }
}

void GBmpTextSprite::SetFormat(GBmpTextFormat newFormat) {
  format = newFormat;
  SetText(text);
}

void GBmpTextSprite::SetFont(GBmpFont* newFont) {
  if (newFont == nullptr) return;
  font = newFont;
  ApplyDrawMode();
  // The frames are image indexes of the old font's glyphs, so the text must be looked up and
  // measured anew.
  SetText(text);
}

void GBmpTextSprite::SetNumber(int number) {
  // Room for the longest int, "-2147483648": 11 characters and the closing zero.
  char16_t digits[12];
  IntToWide(digits, number);
  SetText(GWideString(digits));
}

// Measures by really laying out the other text and then putting the old one back, so the sprites
// are changed twice. A text longer than the capacity is measured only as far as the sprites reach.
GPoint16 GBmpTextSprite::GetSize(GWideString other) {
  const GWideString previous = text;
  SetText(std::move(other));
  GPoint16 size;
  size.Set(width, height);
  SetText(previous);
  return size;
}

void GBmpTextSprite::SetPosition(const GFixed& newX, const GFixed& newY) {
  if (glyphs.Count() == 0) return;
  // Moving by the difference keeps each glyph's offset from the pen, so nothing has to be laid out
  // again.
  const GFixed dx = newX - x, dy = newY - y;
  x = newX;
  y = newY;
  for (int i = 0; i < glyphs.Count(); ++i) {
    GSprite* sprite = Glyph(i);
    sprite->SetPosition(sprite->x + dx, sprite->y + dy);
  }
  bounds.Offset(dx.ToInt(), dy.ToInt());
}

GFixedPos GBmpTextSprite::GetPosition() const { return GFixedPos(x, y); }

void GBmpTextSprite::AddToLayer(GSpriteLayer* layer) {
  if (layer == nullptr) return;
  // Hidden and unused sprites are added too, so a later, longer text needs no change to the layer.
  for (int i = 0; i < glyphs.Count(); ++i) {
    GSprite* sprite = Glyph(i);
    sprite->drawnVisible = 0;
    layer->AddSprite(sprite);
  }
}

void GBmpTextSprite::RemoveFromLayer(GSpriteLayer* layer) {
  if (layer == nullptr) return;
  for (int i = 0; i < glyphs.Count(); ++i) layer->RemoveSprite(Glyph(i));
}

const GSprite* GBmpTextSprite::GetGlyphSprite(int index) const {
  return index >= 0 && index < glyphs.Count() ? Glyph(index) : nullptr;
}

int16_t GBmpTextSprite::GlyphWidth(const GSprite& sprite) const {
  int16_t w = 0, h = 0;
  font->GetImageSize(static_cast<int16_t>(sprite.frame.ToInt()), &w, &h);
  return w;
}

int16_t GBmpTextSprite::GlyphHeight(const GSprite& sprite) const {
  int16_t w = 0, h = 0;
  font->GetImageSize(static_cast<int16_t>(sprite.frame.ToInt()), &w, &h);
  return h;
}

void GBmpTextSprite::SetText(GWideString newText) {
  for (int i = 0; i < glyphs.Count(); ++i) {
    Glyph(i)->visible = 0;
    Glyph(i)->frame = Pixels(-1);
  }
  text = std::move(newText);
  laidOut = 0;
  int textWidth = 0, textHeight = 0;
  GFixed penX = x, penY = y;
  // Adds a line's size to the text's and, for all lines but the last, moves
  // the pen to the next line.
  auto addLine = [&](const LineSize& line, bool movePen) {
    if (format.vertical) {
      textHeight = std::max(textHeight, line.height);
      textWidth += line.width;
      if (movePen) penX += Pixels(line.width + format.lineSpacing);
    } else {
      textWidth = std::max(textWidth, line.width);
      textHeight += line.height;
      if (movePen) penY += Pixels(line.height + format.lineSpacing);
    }
  };
  // A line break is the two characters backslash and n, not a newline character.
  static const GWideString kBreak("\\n");
  int start = 0;
  for (int found; (found = text.Find(kBreak, start)) >= 0; start = found + kBreak.Length()) {
    // The running count laidOut is the line's first sprite: in "ab\ncd" the second line starts at
    // sprite 2.
    addLine(LayoutRun(text.SubString(start, found - start), penX, penY, laidOut), true);
  }
  const GWideString rest = text.SubString(start, text.Length() - start);
  if (!rest.IsEmpty()) addLine(LayoutRun(rest, penX, penY, laidOut), false);
  width = static_cast<int16_t>(textWidth);
  height = static_cast<int16_t>(textHeight);
}

GBmpTextSprite::LineSize GBmpTextSprite::LayoutRun(const GWideString& line, GFixed penX, GFixed penY,
                                                   int first) {
  LineSize size;
  const bool vertical = format.vertical != 0;
  // Until a glyph is met the cell size stands in, so a line that holds only spaces still has a
  // height, or a width when vertical.
  int cross = vertical ? format.cellWidth : format.cellHeight;
  int spaces = 0;
  for (int i = 0; i < line.Length(); ++i) {
    const char16_t c = line.At(i);
    int advance;
    if (c == kSpace) {
      advance = format.spaceWidth + format.letterSpacing;
      ++spaces;
    } else {
      // Spaces count without taking a glyph sprite, so the test is >=.
      if (laidOut >= capacity) break;
      // first + i equals laidOut here, which the test above keeps below the number of sprites.
      GSprite* sprite = Glyph(first + i);
      sprite->frame = Pixels(font->GetGlyphImage(c));
      sprite->drawnFrame = Pixels(-1);
      sprite->visible = hidden ? 0 : 1;
      if (format.fixedPitch) {
        advance = (vertical ? format.cellHeight : format.cellWidth) + format.letterSpacing;
      } else if (vertical) {
        advance = GlyphHeight(*sprite) + format.letterSpacing;
        cross = GlyphWidth(*sprite);
      } else {
        advance = GlyphWidth(*sprite) + format.letterSpacing;
        cross = GlyphHeight(*sprite);
      }
    }
    ++laidOut;
    if (vertical) {
      size.height += advance;
      size.width = std::max(size.width, cross);
    } else {
      // The letter spacing follows each character, the last one included: three glyphs 8 wide with
      // spacing 1 make 27.
      size.width += advance;
      size.height = std::max(size.height, cross);
    }
  }
  if (vertical) {
    PlaceVertical(penX, penY, size, spaces, first);
  } else {
    PlaceHorizontal(penX, penY, size, spaces, first);
  }
  return size;
}

void GBmpTextSprite::AlignBounds(GFixed penX, GFixed penY, int w, int h, int spaces, int* spaceAdvance) {
  const int px = penX.ToInt(), py = penY.ToInt();
  switch (format.alignment) {
    case alLeftTop:
      bounds.Set(px, py, px + w, py + h);
      break;
    case alCentre:
      bounds.Set(px - w / 2, py - h / 2, px + w / 2, py + h / 2);
      break;
    case alRightTop:
      bounds.Set(px - w, py, px, py + h);
      break;
    case alLeftBottom:
      bounds.Set(px, py - h, px + w, py);
      break;
    case alRightBottom:
      bounds.Set(px - w, py - h, px, py);
      break;
    case alJustified: {
      const int room = format.vertical ? bounds.bottom - bounds.top - h : bounds.right - bounds.left - w;
      *spaceAdvance = std::max(*spaceAdvance, room / std::max(spaces, 1) + format.letterSpacing);
      break;
    }
    default:
      break;
  }
}

void GBmpTextSprite::AddMargin() {
  // Justified text keeps its box, so that laying it out again places it
  // where it was.
  if (format.alignment == alJustified) return;
  bounds.Set(bounds.left - kBoundsMargin, bounds.top - kBoundsMargin, bounds.right + kBoundsMargin,
             bounds.bottom + kBoundsMargin);
}

void GBmpTextSprite::PlaceHorizontal(GFixed penX, GFixed penY, const LineSize& line, int spaces, int first) {
  const int h = format.fixedPitch ? format.cellHeight : line.height;
  int spaceAdvance = format.spaceWidth + format.letterSpacing;
  AlignBounds(penX, penY, line.width, h, spaces, &spaceAdvance);
  int pen = bounds.left;
  // Runs on past the line's end. Sprites of later lines are placed again by their own call, and
  // the others are invisible.
  for (int g = first; g < glyphs.Count(); ++g) {
    GSprite* sprite = Glyph(g);
    sprite->SetPosition(Pixels(pen), Pixels(bounds.top));
    if (sprite->frame.ToInt() < 0) {
      pen += spaceAdvance;
    } else {
      pen += (format.fixedPitch ? format.cellWidth : GlyphWidth(*sprite)) + format.letterSpacing;
    }
  }
  // The margin comes last, since the glyphs are placed from the bare box: 10 to 50 becomes 7 to
  // 53.
  AddMargin();
}

void GBmpTextSprite::PlaceVertical(GFixed penX, GFixed penY, const LineSize& line, int spaces, int first) {
  const int w = format.fixedPitch ? format.cellWidth : line.width;
  int spaceAdvance = format.spaceWidth + format.letterSpacing;
  AlignBounds(penX, penY, w, line.height, spaces, &spaceAdvance);
  if (format.alignment <= alJustified) {
    int pen = bounds.top;
    for (int g = first; g < glyphs.Count(); ++g) {
      GSprite* sprite = Glyph(g);
      const bool hasGlyph = sprite->frame.ToInt() >= 0;
      const int glyphWidth = hasGlyph ? GlyphWidth(*sprite) : 0;
      int column = bounds.left;
      // Each glyph is aligned within the column by its own width: one 12 wide in a column of 20
      // starts 4 in.
      if (hasGlyph && format.alignment == alCentre) column = bounds.left + (w - glyphWidth) / 2;
      if (hasGlyph && (format.alignment == alRightTop || format.alignment == alRightBottom))
        column = bounds.right - glyphWidth;
      sprite->SetPosition(Pixels(column), Pixels(pen));
      pen += hasGlyph ? (format.fixedPitch ? format.cellHeight : GlyphHeight(*sprite)) + format.letterSpacing
                      : spaceAdvance;
    }
  }
  AddMargin();
}
