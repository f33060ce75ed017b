#pragma once
// The face a TrueType text look measures and draws its lines with. The looks
// hold one through this small interface so that a face of fixed metrics can
// stand in for FreeType where exact numbers matter; the program itself only
// ever makes TrueType faces (GTtfFont).

#include <cstdint>

#include "base/text/GWideString.h"
#include "graphics/font/GTtfFont.h"

class GBitmapStore;
class GImage;

class GTextFace {
 public:
  using Maker = GTextFace* (*)(GBitmapStore* store);

  virtual ~GTextFace() = default;
  // Opens the face file; 1 when a face is open.
  virtual int Load(const char* fileName) = 0;
  virtual bool HasFace() const = 0;
  // The line's advance width and its height in pixels at `size` points; both
  // 0 without a face.
  virtual void Measure(const GWideString& text, int size, int* width, int* height) = 0;
  // Draws the line with its top at y into an image with a transparency
  // plane: covered pixels take the colour, their plane 255 - coverage.
  virtual void Render(const GWideString& text, GImage* target, int size, uint32_t colour, int x, int y) = 0;

  // A new face from the current maker (a TrueType face unless replaced).
  static GTextFace* Make(GBitmapStore* store);
  // Replaces the maker; null restores the TrueType one. Returns the old one.
  static Maker SetMaker(Maker maker);
};

class GTtfTextFace : public GTextFace {
 public:
  explicit GTtfTextFace(GBitmapStore* store) : font(store) {}
  int Load(const char* fileName) override { return font.LoadFace(fileName, 0); }
  bool HasFace() const override { return font.HasFace(); }
  void Measure(const GWideString& text, int size, int* width, int* height) override;
  void Render(const GWideString& text, GImage* target, int size, uint32_t colour, int x, int y) override;

 private:
  GTtfFont font;
};
