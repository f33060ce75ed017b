#pragma once
// The bitmap-font button look with its click zone cut to its caption: only
// the rectangle the caption's text covers, centred on the look's bounds and
// stretched upward by HighClickZoneOffset pixels, takes the pointer. For
// buttons whose bitmap is much larger than their text; everything else is
// the bitmap-font button's.

#include "gui/looks/GStBmpFontButtonAnimator.h"
#include "platform/core/GRect.h"

class G_Rsz_BtnAnmtr : public GStBmpFontButtonAnimator {
 public:
  // Also makes the zone the look's region.
  int HitTestBounds(int x, int y) override;
  int Save(GDataset* node) override;

  int GetHighClickZoneOffset() const { return highClickZoneOffset; }
  // The zone for a caption of w x h on `bounds`: centred across on the
  // bounds' centre, its bottom on that centre, its top h + offset above.
  static GRect ClickZone(const GRect& bounds, int w, int h, int offset);

  static GCAnimator* Create(GDataset* node, GBaseApp* core, GBaseControl* owner);

 private:
  int highClickZoneOffset = 0;
};
