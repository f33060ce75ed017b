#pragma once
// The grey veil a popup spreads over the dialogs below it: the first row of
// its picture, drawn as dmPlaneAlpha draws it, on every row of an area as
// wide as the picture and `rows` high. The picture ("BGR_GRAY") is one row,
// so the veil of a whole window holds a row of pixels instead of a window of
// them, and each pixel it covers blends exactly as under a window-sized
// picture of that row.

#include <cstdint>

#include "graphics/sprite/GSprite.h"

class GBitmapStore;

class GVeilSprite : public GSprite {
 public:
  GVeilSprite() { drawMode = dmSelfDrawn; }

  // The store `frame` names the picture in; null draws nothing.
  void SetBitmapStore(const GBitmapStore* bitmaps) { store = bitmaps; }
  // Rows covered from the position down.
  void SetRows(int count) { rows = count; }
  int GetRows() const { return rows; }

  void Update() override;
  void Draw(GImage* target, const GRect* clip) override;

 private:
  // The picture, when it can be drawn as dmPlaneAlpha; else null.
  const GImage* Picture() const;

  const GBitmapStore* store = nullptr;
  int rows = 0;
};
