/*
 * Two looks that show a still picture through a sprite. The label look takes a bitmap already in
 * the store, by index, while the background look has its picture loaded into a slot of the store
 * and finds it again by that slot's index. In both, SetImage sets the sprite up, asks for state 0
 * so that it starts hidden, and reapplies the stored position; a later SetState shows it. The
 * Create functions build a look from a dataset node and place it last, once its size is known.
 */
#include "gui/looks/GStStaticLabelAnimator.h"

#include <cstdio>

#include "base/data/GDataset.h"
#include "graphics/sprite/GSpriteLayer.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/store/ResourceImageLoaders.h"
#include "graphics/surface/GImage.h"
#include "gui/core/GBaseApp.h"
#include "gui/core/GControlFactory.h"
#include "gui/looks/LookFrames.h"

namespace {
constexpr uint8_t kXmlStartValue = 219;
}  // namespace

GStStaticLabelAnimator::~GStStaticLabelAnimator() {
  if (borrowed == 0) delete sprite;
}

void GStStaticLabelAnimator::AttachToLayer(GSpriteLayer* layer) {
  if (sprite != nullptr && borrowed == 0) layer->AddSprite(sprite);
}

void GStStaticLabelAnimator::DetachFromLayer(GSpriteLayer* layer) {
  if (sprite != nullptr && borrowed == 0) layer->RemoveSprite(sprite);
}

void GStStaticLabelAnimator::SetState(int state) {
  // TakeState comes first so that the state is stored even when there is no sprite to apply it to.
  if (!TakeState(state) || sprite == nullptr) return;
  switch (state) {
    case 0:
    case 2:
      // spriteShown keeps the request apart from the sprite's visible flag, which
      // look_frames::Show also clears when the frame has no image. SetFrame uses it to bring the
      // sprite back once a valid frame arrives.
      spriteShown = false;
      look_frames::Show(*sprite, store, false);
      break;
    case 1:
    case 5:
      spriteShown = true;
      look_frames::Show(*sprite, store, true);
      break;
    case 3:
      // States 3 and 4 change only the opacity, so a hidden sprite stays hidden.
      sprite->alpha = 128;
      break;
    case 4:
      sprite->alpha = 255;
      break;
  }
}

void GStStaticLabelAnimator::SetPos(int px, int py) {
  if (sprite != nullptr) {
    // Set on every call, because SetCenter leaves the sprite anchored at its centre and the same
    // numbers would then mean another place.
    sprite->alignment = alLeftTop;
    sprite->SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  }
  // GCAnimator is named because the direct base, GStillAnimator, overrides this with an empty
  // body.
  GCAnimator::SetPos(px, py);
}

void GStStaticLabelAnimator::SetCenter(int cx, int cy) {
  if (sprite != nullptr) {
    sprite->alignment = alCentre;
    sprite->SetPosition(GFixed::FromInt(cx), GFixed::FromInt(cy));
  }
  GCAnimator::SetCenter(cx, cy);
}

void GStStaticLabelAnimator::SetAlpha(int alpha) {
  if (sprite == nullptr) return;
  BlitTypeRemap(*sprite, store);
  sprite->alpha = static_cast<uint8_t>(alpha);
}

void GStStaticLabelAnimator::SetFrame(int16_t index) {
  if (sprite == nullptr) return;
  sprite->frame = GFixed::FromInt(index);
  look_frames::Show(*sprite, store, spriteShown);
}

int GStStaticLabelAnimator::SetImage(GBitmapStore* bitmaps, int16_t index, GSprite* lent) {
  store = bitmaps;
  // Must run before borrowed is overwritten: the flag still describes the old sprite here, and a
  // lent one belongs to its caller.
  if (borrowed == 0) delete sprite;
  borrowed = lent != nullptr ? 1 : 0;
  sprite = lent != nullptr ? lent : new GSprite;
  bitmapIndex = index;
  sprite->frame = GFixed::FromInt(index);
  sprite->alpha = 255;
  // For an index without an image, such as -1 from a failed name lookup, the bounds stay as they
  // were and the sprite remains hidden; the result is still 1.
  if (look_frames::Exists(store, index)) {
    const GImage* image = store->GetImage(index);
    if (image->GetPlane() != nullptr) sprite->drawMode = dmPlaneAlpha;
    bounds.Set(0, 0, image->width, image->height);
  }
  SetState(0);
  // A new sprite knows nothing of the position stored earlier, so it is applied again.
  SetPos(x, y);
  return 1;
}

int GStStaticLabelAnimator::Save(GDataset* node) {
  node->SetAttributeString("ID", id);
  node->SetAttributeString("Class", "GStStaticLabelAnimator");
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Align", 0);
  return 1;
}

GCAnimator* GStStaticLabelAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  GBitmapStore* bitmaps = core != nullptr ? core->GetBitmapStore() : nullptr;
  auto* look = new GStStaticLabelAnimator;
  look->SetCreationNode(node);
  const GWideString name = node->GetAttributeString("ID", "");
  look->SetImage(bitmaps, static_cast<int16_t>(look_frames::Find(bitmaps, name)), nullptr);
  look->SetName(name);
  look_frames::Place(*look, node);
  return look;
}

GStBackgroundAnimator::~GStBackgroundAnimator() {
  if (slot >= 0 && store != nullptr) store->GetSlots()->Free(slot);
}

void GStBackgroundAnimator::AttachToLayer(GSpriteLayer* layer) { layer->AddSprite(&sprite); }

void GStBackgroundAnimator::DetachFromLayer(GSpriteLayer* layer) { layer->RemoveSprite(&sprite); }

void GStBackgroundAnimator::SetState(int state) {
  StoreState(state);
  if (state == 0 || state == 2) look_frames::Show(sprite, store, false);
  // State 3 shows the picture here, whereas the label look dims on 3. The kind test keeps a look
  // without a picture hidden whatever frame its sprite holds.
  if (state == 1 || state == 3) look_frames::Show(sprite, store, kind != kNothing);
}

void GStBackgroundAnimator::SetPos(int px, int py) {
  sprite.SetPosition(GFixed::FromInt(px), GFixed::FromInt(py));
  GCAnimator::SetPos(px, py);
}

void GStBackgroundAnimator::SetCenter(int cx, int cy) {
  // The sprite is placed by its top-left corner, so half the size is taken off: centre 400 with a
  // width of 641 gives 400 - 320 = 80.
  sprite.SetPosition(GFixed::FromInt(cx - bounds.Width() / 2), GFixed::FromInt(cy - bounds.Height() / 2));
  GCAnimator::SetCenter(cx, cy);
}

void GStBackgroundAnimator::SetAlpha(int alpha) {
  BlitTypeRemap(sprite, store);
  sprite.alpha = static_cast<uint8_t>(alpha);
}

void GStBackgroundAnimator::LoadPicture(int id, const char* folder) {
  // Cleared first, so that either early return leaves kind telling SetImage that nothing was
  // loaded.
  kind = kNothing;
  if (id < 0 || store == nullptr) return;
  // Reset to -1 before each further attempt, so that a loader never starts with a value left by
  // the one that failed.
  int32_t taken = -1;
  if (LoadTgaImage(id, &taken, store, folder) != 0) {
    kind = kPlanePicture;
  } else if ((taken = -1, LoadJpmImage(id, &taken, store, folder, kXmlStartValue)) != 0) {
    kind = kPlanePicture;
  } else if ((taken = -1, LoadJpegImage(id, &taken, store, folder)) != 0) {
    kind = kJpegPicture;
  } else {
    return;
  }
  slot = taken;
  // Dynamic slots are numbered after the store's fixed bitmaps: with 300 fixed ones, slot 4 is
  // image 304. The destructor frees by slot, the sprite draws by index.
  const int index = store->GetFixedCount() + slot;
  const GImage* image = store->GetImage(index);
  bounds.SetPosSize(x, y, image->width, image->height);
  sprite.frame = GFixed::FromInt(index);
  sprite.drawnVisible = 0;
}

int GStBackgroundAnimator::SetImage(GBitmapStore* bitmaps, int id, const char* folder) {
  sprite.alpha = 255;
  pictureId = static_cast<int16_t>(id);
  store = bitmaps;
  LoadPicture(id, folder);
  // kind is known only after LoadPicture; a JPEG keeps the sprite's existing draw mode.
  if (kind == kPlanePicture) sprite.drawMode = dmPlaneAlpha;
  SetState(0);
  SetPos(x, y);
  return kind != kNothing ? 1 : 0;
}

int GStBackgroundAnimator::Save(GDataset* node) {
  node->SetAttributeInt("ID", pictureId);
  node->SetAttributeString("Class", "GStBackgroundAnimator");
  node->SetAttributeInt("Pos_x", x);
  node->SetAttributeInt("Pos_y", y);
  node->SetAttributeInt("Align", 0);
  return 1;
}

GCAnimator* GStBackgroundAnimator::Create(GDataset* node, GBaseApp* core, GBaseControl*) {
  auto* look = new GStBackgroundAnimator;
  look->SetCreationNode(node);
  if (core != nullptr) {
    const int id = node->GetAttributeInt("ID", -1);
    const GWideString folder = core->GetSkinPath();
    // A node without "ID" gives -1 and is simply a look without a picture; only a real number that
    // fails to load is reported as a damaged file.
    if (look->SetImage(core->GetBitmapStore(), id, folder.Narrow()) == 0 && id >= 0) {
      // Without its backdrop a dialog leaves whatever moves over it smeared
      // on the screen.
      char path[1024];
      std::snprintf(path, sizeof path, "%s/Data%d.dat", folder.Narrow(), id);
      core->OnDamagedFile(path, nullptr);
    }
  }
  // Has to follow SetImage, since SetCenter works from the bounds measured while loading.
  look_frames::Place(*look, node);
  return look;
}

namespace {
// The array exists for its initializers, which register both class names during static
// initialization; nothing reads the values.
[[maybe_unused]] const int kRegistered[] = {
    GControlFactory::Instance().RegisterAnimator("GStStaticLabelAnimator", GStStaticLabelAnimator::Create),
    GControlFactory::Instance().RegisterAnimator("GStBackgroundAnimator", GStBackgroundAnimator::Create),
};
}  // namespace
