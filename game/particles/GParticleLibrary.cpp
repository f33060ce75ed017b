/*
 * Turns numbered particle scripts into effects and keeps each loaded one until Clear. GetEffect
 * searches the effects already loaded and otherwise goes to Load, which opens the XML script,
 * checks that its sections are present and passes them to the readers. ReadStrategies has to run
 * before ReadClip and ReadShape, because these look at the scale curve and the end shape it
 * creates. The library owns the effects, and callers get plain pointers that Clear makes invalid.
 */
#include "game/particles/GParticleLibrary.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/data/GXmlDataset.h"
#include "game/particles/GParticleEffect.h"
#include "graphics/store/GBitmapStore.h"
#include "graphics/surface/GDrawMode.h"
#include "graphics/surface/GImage.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr uint8_t kScriptKey = 219;
constexpr const char* kListSeparators = " ,\t\n";
// Plane values below this count as opaque pixels of a shape bitmap.
constexpr int kShapeOpaqueBelow = 240;
// A shape bitmap's pixel grid is scaled by at most this, so that its points
// stay within reach of the screen.
constexpr int kMaxShapeScale = 1024;

using Tune = int32_t[6];

// The strategy element `element` of the script: its name, upper-cased in
// its ASCII letters, and its tune values over `tune` (positions the script
// leaves out keep the values given). False when the element is missing.
bool ReadStrategy(GXmlDataset& units, const char* element, std::string& name, Tune& tune) {
  GXmlDataset* strategy = units.Child(element);
  if (strategy == nullptr) return false;
  name = strategy->GetAttributeString("name", "").Narrow();
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  GArray<int32_t> values;
  strategy->GetAttributeIntList("tune", values, kListSeparators);
  // The limit of six protects the array from a longer list; a list of two values replaces only the
  // first two defaults.
  for (int i = 0; i < std::min(values.Count(), 6); ++i) tune[i] = *values.At(i);
  return true;
}

std::unique_ptr<GLinearCurve> ReadCurve(GXmlDataset& units, const char* element, const char* expected) {
  std::string name;
  Tune tune = {64, 192, 0, 255, 255, 0};
  // An unknown strategy name is treated like a missing element: the effect goes without the curve,
  // and its users check for null.
  if (!ReadStrategy(units, element, name, tune) || name != expected) return nullptr;
  auto curve = std::make_unique<GLinearCurve>();
  curve->Tune(tune[0], tune[1], tune[2], tune[3], tune[4], tune[5]);
  return curve;
}

std::unique_ptr<GCircleJetShape> ReadJetShape(GXmlDataset& units, const char* element) {
  std::string name;
  Tune tune = {0, 0, 1, 0, 0, 0};
  if (!ReadStrategy(units, element, name, tune) || name != "CIRCLE") return nullptr;
  auto shape = std::make_unique<GCircleJetShape>();
  shape->Tune(tune);
  return shape;
}

void ReadMovements(GXmlDataset& units, GParticleEffect& effect) {
  std::string name;
  Tune tune = {};
  if (ReadStrategy(units, "ipMainMvmntStrtg", name, tune)) {
    if (name == "REVERSEMVMNT") {
      effect.mainMovement = std::make_unique<GReverseMovement>();
    } else if (name == "LINEMVMNT") {
      effect.mainMovement = std::make_unique<GLineMovement>();
    }
  }
  // This one element fills either of two slots: gravity goes to the first, vortex and turbulence
  // to the second. An effect loaded here therefore has at most one of them besides its main
  // movement.
  if (ReadStrategy(units, "ipFirstAdditionalMvmntStrtg", name, tune)) {
    if (name == "GRAVITY") {
      effect.firstMovement = std::make_unique<GGravityMovement>();
    } else if (name == "VORTEX") {
      effect.secondMovement = std::make_unique<GVortexMovement>();
    } else if (name == "TURBULENT") {
      effect.secondMovement = std::make_unique<GTurbulentMovement>();
    }
  }
}

std::unique_ptr<GMonochromePalette> ReadPalette(GXmlDataset& units) {
  std::string name;
  Tune tune = {10, 11, 12, 1, 0, 0};
  if (!ReadStrategy(units, "ipColorStrtg", name, tune) || name != "MONOCHROME") return nullptr;
  auto palette = std::make_unique<GMonochromePalette>();
  palette->Build(tune[0], tune[1], tune[2], tune[3]);
  return palette;
}

void ReadStrategies(GXmlDataset& units, GParticleEffect& effect) {
  effect.alphaCurve = ReadCurve(units, "ipAlphaStrtg", "LINEALALPHA");
  effect.scaleCurve = ReadCurve(units, "ipScaleStrtg", "LINEALSCALE");
  effect.ageCurve = ReadCurve(units, "ipAgeStrtg", "LINEALAGE");
  effect.beginShape = ReadJetShape(units, "ipJtShStrtgBeg");
  effect.endShape = ReadJetShape(units, "ipJtShStrtgEnd");
  ReadMovements(units, effect);
  effect.palette = ReadPalette(units);
}

void ReadClip(GXmlDataset& animation, GBitmapStore& store, GParticleEffect& effect) {
  const GWideString label = animation.GetAttributeString("LabelRes", "");
  const int index = store.FindByName(label.Narrow(), 0, -1);
  if (index < 0) {
    std::string message = "Can't find particle animation! Check bmi.xls \n Label:";
    // The effect stays usable without a clip: GParticle::Begin then leaves the frame alone and
    // draws with dmPlaneAlpha.
    AlertBox((message + label.Narrow() + " ").c_str());
    return;
  }
  auto clip = std::make_unique<GParticleClip>();
  clip->bitmapIndex = index;
  clip->frameCount = animation.GetAttributeInt("NumOfFrames", 1);
  clip->randomOffset = 0;
  // A Rnd_X of 5 gives offsets from 0 to 4. A value of 1 or less gives range 0, which makes Frame
  // step through the clip instead. The subtraction is 64-bit so that the smallest int cannot
  // overflow.
  clip->randomRange =
      static_cast<int>(std::max<int64_t>(int64_t{animation.GetAttributeInt("Rnd_X", 1)} - 1, 0));
  clip->offset = animation.GetAttributeInt("Offset_X", 0);
  // The script's clip type counts only when particles may turn or follow a scale curve; otherwise
  // it is ignored.
  const bool transformed = effect.letRndRotation != 0 || effect.scaleCurve;
  clip->drawMode = transformed ? animation.GetAttributeInt("iClipType", dmSelfDrawn) : dmPlaneAlpha;
  effect.clip = std::move(clip);
}

// Pairs x, y of the list become points; a trailing odd number is dropped.
void ReadPoints(GXmlDataset& total, const char* attribute, GArray<GVector2f>& points) {
  GArray<int32_t> values;
  // Returning before Clear leaves the points as they were when the list cannot be read.
  if (!total.GetAttributeIntList(attribute, values, kListSeparators)) return;
  points.Clear();
  for (int i = 0; i + 1 < values.Count(); i += 2) {
    points.Append(GVector2f(static_cast<float>(*values.At(i)), static_cast<float>(*values.At(i + 1))));
  }
}

// The mostly opaque pixels of the shape bitmap become the end points of the
// particles, about the bitmap's centre.
void ReadShape(GXmlDataset& total, GBitmapStore& store, GParticleEffect& effect) {
  const GWideString label = total.GetAttributeString("FX_ShapeBMP", "");
  if (label.IsEmpty()) return;
  const int index = store.FindByName(label.Narrow(), 0, -1);
  // Zero and negative scales become 1, so the points neither collapse into one nor turn over.
  const int scale = std::clamp(total.GetAttributeInt("ShapeScale", 1), 1, kMaxShapeScale);
  const GImage* image = store.GetImage(index);
  // The points are added to an existing end shape, so a script without a circle there ignores its
  // shape bitmap.
  if (image == nullptr || image->GetPlane() == nullptr || !effect.endShape) return;
  const uint8_t* plane = image->GetPlane();
  const int w = image->width;
  const int h = image->height;
  for (int row = h - 1; row >= 0; --row) {
    for (int col = w - 1; col >= 0; --col) {
      if (plane[row * w + col] < kShapeOpaqueBelow) {
        // In a 64 by 32 bitmap at scale 2, the pixel at column 0, row 0 becomes the point (-64,
        // -32).
        effect.endShape->shape.Add((col - w / 2) * scale, (row - h / 2) * scale);
      }
    }
  }
}

}  // namespace

// The folder is put directly before the script's relative path, so unless empty it must end with
// its own separator. Load returns null until a store is bound.
void GParticleLibrary::Bind(GBitmapStore* bitmapStore, const GWideString& particlesFolder) {
  store = bitmapStore;
  folder = particlesFolder;
}

// A number that failed to load is not remembered, so asking for it again tries the file again.
GParticleEffect* GParticleLibrary::GetEffect(int number) {
  for (int i = effects.Count() - 1; i >= 0; --i) {
    if ((*effects.At(i))->number == number) return *effects.At(i);
  }
  return Load(number);
}

// Emitters and particles keep raw pointers to these effects, so they must stop using them before
// this runs.
void GParticleLibrary::Clear() {
  for (int i = 0; i < effects.Count(); ++i) delete *effects.At(i);
  effects.Clear();
}

GParticleEffect* GParticleLibrary::Load(int number) {
  if (store == nullptr) return nullptr;
  char name[64];
  std::snprintf(name, sizeof name, "Particles/scrpt/ptclfx_%ld.prt", static_cast<long>(number));
  const std::string path = std::string(folder.Narrow()) + name;
  GXmlDataset document;
  if (!document.Load(path.c_str(), kScriptKey)) return nullptr;
  GXmlDataset* fx = document.Child("ParticleFx");
  GXmlDataset* units = fx != nullptr ? fx->Child("SyntaxUnits") : nullptr;
  GXmlDataset* total = fx != nullptr ? fx->Child("Total") : nullptr;
  GXmlDataset* animation = fx != nullptr ? fx->Child("AnimationStrtg") : nullptr;
  // All three sections are checked before the effect is created, so an incomplete script leaves no
  // entry in the list.
  if (units == nullptr || total == nullptr || animation == nullptr) return nullptr;

  auto* effect = new GParticleEffect;
  effect->number = number;
  // From here on the list owns the effect. The steps below have no failure return, so a missing
  // label or shape still yields an effect.
  effects.Append(effect);
  effect->onesJetNum = total->GetAttributeInt("iOnesJetNum", 1);
  effect->ticPass = total->GetAttributeInt("iTicPass", 5);
  effect->letRndRotation = total->GetAttributeInt("iLetRndRotation", 0);
  effect->blendMode = total->GetAttributeInt("iBlendMode", 1);
  ReadStrategies(*units, *effect);
  ReadClip(*animation, *store, *effect);
  ReadPoints(*total, "CurveShape_xyxy", effect->curveShapePoints);
  // This count divides the track: 50 makes GParticleEmitter::Start advance by 0.02 per update.
  effect->trackPointQuantity = total->GetAttributeInt("EmTrPointQuantity", 50);
  ReadPoints(*total, "EmitterTrack_xyxy", effect->trackPoints);
  ReadShape(*total, *store, *effect);
  return effect;
}
