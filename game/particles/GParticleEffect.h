#pragma once
// GParticleEffect: one particle script, parsed. The strategies it names
// drive every particle of the effect; a strategy the script does not name is
// absent (null). An effect lives as long as the library that loaded it.

#include <cstdint>
#include <memory>

#include "base/containers/GArray.h"
#include "base/math/GVector2f.h"
#include "game/curves/GJetShape.h"
#include "game/curves/GLinearCurve.h"
#include "game/curves/GMonochromePalette.h"
#include "game/curves/GMovement.h"
#include "graphics/surface/GDrawMode.h"

// Which images of the bitmap store the particles show, and how.
struct GParticleClip {
  // The image for age a of life b: with no random range the frames step
  // through the clip over the life; otherwise the image chosen at birth.
  // -1 when that index lies outside the store's 16-bit range.
  int Frame(int32_t a, int32_t b) const;
  // Chooses the random offset that the next particle will show.
  void DrawRandomOffset();

  int frameCount = 1;
  int bitmapIndex = 0;  // global index in the bitmap store
  int randomOffset = 0;
  int offset = 0;
  int drawMode = dmPlaneAlpha;  // of the particle sprites
  int randomRange = 0;
};

class GParticleEffect {
 public:
  std::unique_ptr<GLinearCurve> scaleCurve;
  std::unique_ptr<GLinearCurve> alphaCurve;
  std::unique_ptr<GLinearCurve> ageCurve;
  std::unique_ptr<GMonochromePalette> palette;
  std::unique_ptr<GMovement> mainMovement;
  std::unique_ptr<GMovement> firstMovement;   // gravity
  std::unique_ptr<GMovement> secondMovement;  // vortex or turbulence
  std::unique_ptr<GCircleJetShape> beginShape;
  std::unique_ptr<GCircleJetShape> endShape;
  std::unique_ptr<GParticleClip> clip;
  GArray<GVector2f> trackPoints;
  GArray<GVector2f> curveShapePoints;  // kept with the effect, used by nothing

  int32_t trackPointQuantity = 50;
  int32_t onesJetNum = 1;  // particles per burst
  int32_t ticPass = 5;     // ticks between bursts, plus one
  int32_t letRndRotation = 0;
  int32_t blendMode = 1;
  int32_t number = 0;
};
