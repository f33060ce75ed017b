/*
 * Narrows a bitmap-font button's hit area to its caption: each hit test rebuilds the zone from the
 * current bounds and caption size, stores it as the region and tests the point against that.
 * Create reads back the extra height that Save writes.
 */
#include "app/looks/G_Rsz_BtnAnmtr.h"

#include <new>

#include "base/data/GDataset.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"

GRect G_Rsz_BtnAnmtr::ClickZone(const GRect& b, int w, int h, int offset) {
  const int cx = (b.left + b.right) / 2;
  const int cy = (b.top + b.bottom) / 2;
  return GRect(static_cast<int16_t>(cx - w / 2), static_cast<int16_t>(cy - (h + offset)),
               static_cast<int16_t>(cx + w / 2), static_cast<int16_t>(cy));
}

int G_Rsz_BtnAnmtr::HitTestBounds(int px, int py) {
  // Without a caption both sizes are 0, so the zone has no width.
  const GBmpTextSprite* text = GetCaption();
  const int w = text != nullptr ? text->GetWidth() : 0;
  const int h = text != nullptr ? text->GetHeight() : 0;
  SetRegion(ClickZone(GetBounds(), w, h, highClickZoneOffset));
  return GetRegion().Contains(px, py) ? 1 : 0;
}

int G_Rsz_BtnAnmtr::Save(GDataset* node) {
  GStBmpFontButtonAnimator::Save(node);
  // Must equal the registered name, under which the factory finds Create.
  node->SetAttributeString("Class", "G_Rsz_BtnAnmtr");
  node->SetAttributeInt("HighClickZoneOffset", highClickZoneOffset);
  return 1;
}

GCAnimator* G_Rsz_BtnAnmtr::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  if (node == nullptr) return nullptr;
  auto* look = new (std::nothrow) G_Rsz_BtnAnmtr;
  if (look == nullptr) return nullptr;
  look->Load(node, core != nullptr ? core->GetBitmapStore() : nullptr,
             core != nullptr ? core->GetBmpFontManager() : nullptr,
             core != nullptr ? core->GetDictionary() : nullptr);
  look->SetCreationNode(node);
  look->highClickZoneOffset = node->GetAttributeInt("HighClickZoneOffset", 0);
  return look;
}

namespace {
[[maybe_unused]] const int kRegistered =
    GControlFactory::Instance().RegisterAnimator("G_Rsz_BtnAnmtr", G_Rsz_BtnAnmtr::Create);
}  // namespace
