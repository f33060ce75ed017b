/*
 * Draws a progress bar as a stack of five sprites and shows progress by editing the transparency
 * plane of a private copy of the bar bitmap. The control only forwards states and updates to its
 * animator. Create reads the range, direction and alpha first, since Init ends with a Rebuild that
 * uses them. After that Update compares the range values with those last drawn and rebuilds on a
 * difference, where FillMask rewrites the plane and works out the cap positions that Rebuild then
 * applies.
 */
#include "gui/controls/GProgressBar.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/data/GDataset.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GImage.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"
#include "platform/files/PlatformUtils.h"

void GProgressBar::Update() {
  if (animator != nullptr) animator->Update();
}

int GProgressBar::LookIn(int state) const {
  // Without an animator this is 0 for any state, so the control then counts as neither idle,
  // appearing nor disappearing.
  return animator != nullptr && animator->GetState() == state ? 1 : 0;
}

int GProgressBar::Save(GDataset* node) {
  GBaseControl::Save(node);
  node->SetAttributeString("Name", name);
  return 1;
}

void GProgressBar::SetVisible(int flag) {
  visible = flag;
  SetLookState(flag != 0 ? 1 : 2);
}

void GProgressBar::SetEnabled(int flag) {
  enabled = flag;
  SetLookState(flag != 0 ? 4 : 3);
}

GBaseControl* GProgressBar::Create(GDataset* node, GBaseApp*) {
  auto* bar = new (std::nothrow) GProgressBar;
  if (bar == nullptr) return nullptr;
  bar->SetCreationNode(node);
  if (GDataset* look = node->Child("Animator")) {
    bar->SetAnimatorClass(look->GetAttributeString("Class", "").Narrow());
  }
  bar->SetName(node->GetAttributeString("Name", ""));
  return bar;
}

GStProgressBarAnimator::~GStProgressBarAnimator() {
  // The slot taken in Init belongs to this look and is given back here, so the store must outlive
  // the look.
  if (slot >= 0 && store != nullptr) store->GetSlots()->Free(slot);
}

void GStProgressBarAnimator::AttachToLayer(GSpriteLayer* layer) {
  // The layer is handed the addresses of sprites that live inside this object, so they must be
  // detached before the object goes away.
  for (GSprite& sprite : sprites) layer->AddSprite(&sprite);
}

void GStProgressBarAnimator::DetachFromLayer(GSpriteLayer* layer) {
  for (int i = kLayers - 1; i >= 0; --i) layer->RemoveSprite(&sprites[i]);
}

GSprite* GStProgressBarAnimator::GetLayerSprite(int i) {
  return i >= 0 && i < kLayers ? &sprites[i] : nullptr;
}

void GStProgressBarAnimator::SetLayerFrame(int i, int16_t index) {
  if (i < 0 || i >= kLayers) return;
  sprites[i].frame = GFixed::FromInt(index);
  // The frame is set even if its bitmap is missing, but the sprite is then hidden. A bitmap that
  // exists does not make a hidden sprite visible again.
  if (!look_frames::Exists(store, index)) sprites[i].visible = 0;
}

void GStProgressBarAnimator::SetAlpha(int alpha) {
  for (GSprite& sprite : sprites) sprite.alpha = static_cast<uint8_t>(alpha);
}

void GStProgressBarAnimator::SetState(int state) {
  // A state outside 0 to 5 is stored but changes no sprite.
  StoreState(state);
  switch (state) {
    case 0:
    case 2:
      for (GSprite& sprite : sprites) sprite.visible = 0;
      break;
    case 1:
    case 5:
      SetAlpha(255);
      // A layer whose index is negative was not given a bitmap and is asked to stay hidden.
      for (int i = 0; i < kLayers; ++i) look_frames::Show(sprites[i], store, layers[i] >= 0);
      break;
    case 3:
      // Disabling dims the sprites to about half (128 of 255) and leaves their visibility alone,
      // so a hidden bar stays hidden.
      SetAlpha(128);
      break;
    case 4:
      SetAlpha(255);
      break;
  }
}

void GStProgressBarAnimator::Update() {
  // Only these three values are compared; a new flip, direction or passed alpha shows at the next
  // rebuild. The drawn values start at -1, so a bar with the default range of 0 to 0 still
  // rebuilds on its first Update.
  if (progress == drawnProgress && minimum == drawnMinimum && maximum == drawnMaximum) return;
  Rebuild();
  drawnProgress = progress;
  drawnMinimum = minimum;
  drawnMaximum = maximum;
}

void GStProgressBarAnimator::Rebuild() {
  FillMask(mask);
  // The frame index stays the same when only the plane changes, so the drawn frame is set to a
  // value that cannot match it.
  sprites[kBar].drawnFrame = GFixed::FromInt(-1);
  // The marker is a pair of points rather than an area: left and top place the first cap, right
  // and bottom the second.
  sprites[kFirstCap].SetPosition(GFixed::FromInt(marker.left), GFixed::FromInt(marker.top));
  sprites[kSecondCap].SetPosition(GFixed::FromInt(marker.right), GFixed::FromInt(marker.bottom));
}

void GStProgressBarAnimator::FillMask(GImage* image) {
  if (image == nullptr) return;
  const int w = image->width, h = image->height;
  const int size = vertical != 0 ? h : w;
  int cut;
  struct Edges {
    int left, top, right, bottom;
  } passed;
  // Equal bounds would divide by zero, so that case is handled apart below.
  if (maximum != minimum) {
    // Measured from the minimum, so a range that does not start at 0 fills
    // from its start.
    const int64_t reached =
        std::max<int64_t>(0, int64_t{size} * (int64_t{progress} - minimum) / (int64_t{maximum} - minimum));
    // Past the end a plain bar's passed part lies wholly beyond the bar, so
    // mask and caps keep what they showed; a flipped bar is wholly passed. A
    // progress below the range shows an empty bar.
    if (reached > size && flip == 0) return;
    cut = static_cast<int>(std::min<int64_t>(reached, size));
    if (vertical == 0) {
      // For a plain bar 200 wide and a cut of 50, the passed part starts at column 50 and is
      // clipped to 199 below. A cut of 200 starts beyond the last column, so the whole bar shows.
      passed = flip == 0 ? Edges{cut, 0, w + cut, h} : Edges{0, 0, cut, h};
    } else {
      passed = flip == 0 ? Edges{0, cut, w, h + cut} : Edges{0, 0, w, cut};
    }
  } else {
    // An empty range has no progress point: the whole bar counts as passed, and the caps go to the
    // start, or to the far end if flipped.
    cut = flip == 0 ? 0 : size;
    passed = Edges{0, 0, w, h};
  }
  if (image->GetPlane() == nullptr) return;
  // The bar's own plane, then the passed part, kept to the image (columns
  // 0..w-1, rows 0..h-1), at least as transparent as the passed alpha.
  uint8_t* plane = image->GetPlane();
  // The loop below can only raise values, so without this fresh copy a bar could shrink but never
  // grow back. The length is held to the smaller of the two planes.
  std::memcpy(plane, barPlane.data(), std::min(barPlane.size(), static_cast<size_t>(w) * h));
  const int left = std::max(0, passed.left);
  const int top = std::max(0, passed.top);
  const int right = std::min(w - 1, passed.right);
  const int bottom = std::min(h - 1, passed.bottom);
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      uint8_t& p = plane[row * w + col];
      // Keeps pixels that were more transparent to begin with: with a passed alpha of 128, a 0
      // becomes 128 but a 200 stays 200.
      p = std::max(p, passedAlpha);
    }
  }
  // Less one, so that a cap's last column, not the one after it, meets its point: a plain bar at x
  // 20 with a first cap 8 wide puts it at 13, covering 13 to 20. A missing cap counts as 0.
  const int w2 = firstCap != nullptr ? firstCap->width - 1 : 0;
  const int h3 = secondCap != nullptr ? secondCap->height - 1 : 0;
  if (vertical == 0) {
    marker =
        flip == 0 ? GRect(barX - w2, barY, barX + cut, barY) : GRect(barX + cut - w2, barY, barX + w, barY);
  } else {
    marker =
        flip == 0 ? GRect(barX, barY - h3, barX, barY + cut) : GRect(barX, barY + cut - h3, barX, barY + h);
  }
}

int GStProgressBarAnimator::Init(GBitmapStore* bitmaps, int px, int py, const GRect& given,
                                 const int16_t (&indexes)[kLayers]) {
  store = bitmaps;
  std::copy(std::begin(indexes), std::end(indexes), layers);
  // A look needs at least the bar; without it nothing is placed and no slot is taken.
  if (layers[kBar] < 0) return 0;
  area = given;
  barX = static_cast<int16_t>(px);
  barY = static_cast<int16_t>(py);
  if (!look_frames::Exists(store, layers[kBar])) {
    AlertBox("Failed to initialize Progress Bar control!\nReason: Couldn't find bitmap of base clip.");
    return 0;
  }
  const GImage* bar = store->GetImage(layers[kBar]);
  // The bar gets a run-time copy, because FillMask writes into the plane and must not touch the
  // shared bitmap.
  const int taken =
      store->GetSlots()->Put(bar->width, bar->height, 0, bar->type, bar->GetPixelBlock(), nullptr, -1);
  if (taken < 0) {
    // Not fatal: mask stays null, FillMask returns at once, and the bar shows its original bitmap
    // without any fill.
    AlertBox("Failed to allocate bitmap for progress bar!");
  } else {
    slot = taken;
    // Run-time slots are numbered after the fixed bitmaps: with 300 fixed ones, slot 4 has index
    // 304. The sprite below takes its frame from this index.
    layers[kBar] = static_cast<int16_t>(store->GetFixedCount() + slot);
    mask = store->GetSlots()->GetImage(slot);
    const size_t planeSize = static_cast<size_t>(bar->width) * bar->height;
    // A bar without a plane of its own starts from zeros, so only the passed part gains
    // transparency.
    barPlane.assign(planeSize, 0);
    if (bar->GetPlane() != nullptr) std::memcpy(barPlane.data(), bar->GetPlane(), planeSize);
    // Until a fill changes it the mask shows the bar as it is.
    if (mask->GetPlane() != nullptr) std::memcpy(mask->GetPlane(), barPlane.data(), planeSize);
  }
  if (look_frames::Exists(store, layers[kFirstCap])) firstCap = store->GetImage(layers[kFirstCap]);
  if (look_frames::Exists(store, layers[kSecondCap])) secondCap = store->GetImage(layers[kSecondCap]);
  // The entries follow the order of the Layer enum, and only left and top are used.
  const GRect placed[kLayers] = {GRect(area.left, area.top, 0, 0), GRect(barX, barY, 0, 0),
                                 GRect(area.left, area.top, 0, 0), GRect(area.right, area.top, 0, 0),
                                 GRect(area.left, area.top, 0, 0)};
  // The caps stay where they are placed here until a fill moves them.
  marker = GRect(area.left, area.top, area.right, area.top);
  for (int i = 0; i < kLayers; ++i) {
    sprites[i].SetPosition(GFixed::FromInt(placed[i].left), GFixed::FromInt(placed[i].top));
    sprites[i].frame = GFixed::FromInt(layers[i]);
    sprites[i].alpha = 255;
    look_frames::Show(sprites[i], store, layers[i] >= 0);
  }
  Rebuild();
  return 1;
}

int GStProgressBarAnimator::Save(GDataset* node) {
  // Must match the name under which the animator is registered below.
  node->SetAttributeString("Class", "GStProgressBarAnimator");
  node->SetAttributeString("ID", id);
  // Where the bar stands, as "Pos_x" and "Pos_y" are read; the look's own
  // position never moves from 0, 0 and would put a rebuilt bar elsewhere.
  node->SetAttributeInt("Pos_x", barX);
  node->SetAttributeInt("Pos_y", barY);
  node->SetAttributeInt("Reg_x1", bounds.left);
  node->SetAttributeInt("Reg_y1", bounds.top);
  node->SetAttributeInt("Reg_x2", bounds.right);
  node->SetAttributeInt("Reg_y2", bounds.bottom);
  node->SetAttributeInt("min", minimum);
  node->SetAttributeInt("max", maximum);
  node->SetAttributeInt("progress", progress);
  node->SetAttributeInt("passed_alpha", passedAlpha);
  node->SetAttributeInt("vertical", vertical);
  node->SetAttributeInt("flip", flip);
  return 1;
}

GCAnimator* GStProgressBarAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  auto* look = new (std::nothrow) GStProgressBarAnimator;
  if (look == nullptr) return nullptr;
  look->SetCreationNode(node);
  GBitmapStore* bitmaps = core != nullptr ? core->GetBitmapStore() : nullptr;
  look->id = node->GetAttributeString("ID", "");
  // -1 marks a layer without a bitmap, and stays for names not given.
  int16_t indexes[kLayers] = {-1, -1, -1, -1, -1};
  const std::vector<std::string> names = look_frames::Names(look->id);
  for (size_t i = 0; i < names.size() && i < kLayers; ++i) {
    // "NONE" skips a layer but keeps its place, so "NONE" followed by a bar name still puts the
    // bar at index 1. Names after the fifth are ignored.
    if (names[i] != "NONE")
      indexes[i] = static_cast<int16_t>(look_frames::Find(bitmaps, GWideString(names[i].c_str())));
  }
  const GRect given(node->GetAttributeInt("Reg_x1", 0), node->GetAttributeInt("Reg_y1", 0),
                    node->GetAttributeInt("Reg_x2", 0), node->GetAttributeInt("Reg_y2", 0));
  look->SetBounds(given);
  const int px = node->GetAttributeInt("Pos_x", 0);
  const int py = node->GetAttributeInt("Pos_y", 0);
  look->SetRange(node->GetAttributeInt("min", 0), node->GetAttributeInt("max", 0));
  look->SetProgress(node->GetAttributeInt("progress", 0));
  look->SetPassedAlpha(static_cast<uint8_t>(node->GetAttributeInt("passed_alpha", 255)));
  look->SetVertical(node->GetAttributeInt("vertical", 0));
  look->SetFlip(node->GetAttributeInt("flip", 0));
  // The result is not used: a look whose bar could not be set up is still returned, with its
  // sprites left unplaced.
  look->Init(bitmaps, px, py, given, indexes);
  return look;
}

namespace {
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterControl("PROGRESS BAR", "GStProgressBarAnimator",
                                                GProgressBar::Create),
    GControlFactory::Instance().RegisterAnimator("GStProgressBarAnimator", GStProgressBarAnimator::Create),
};
}  // namespace
