#pragma once
// GParticleLibrary: the particle scripts of one particle system, each read
// the first time its effect is asked for and kept until the library goes.
// Script n is "Particles/scrpt/ptclfx_<n>.prt" under the particles folder,
// a scrambled XML file.

#include "base/containers/GArray.h"
#include "base/text/GWideString.h"

class GBitmapStore;
class GParticleEffect;

class GParticleLibrary {
 public:
  GParticleLibrary() = default;
  ~GParticleLibrary() { Clear(); }
  GParticleLibrary(const GParticleLibrary&) = delete;
  GParticleLibrary& operator=(const GParticleLibrary&) = delete;

  // The store whose images the effects name, and the folder under which
  // the scripts lie (with its final separator).
  void Bind(GBitmapStore* bitmapStore, const GWideString& particlesFolder);
  // The effect of that number, loaded now when it is not yet held; null
  // without a store or when its script is missing or lacks a required
  // element (a later request tries again).
  GParticleEffect* GetEffect(int number);
  // Deletes every effect.
  void Clear();
  int Count() const { return effects.Count(); }

 private:
  GParticleEffect* Load(int number);

  GBitmapStore* store = nullptr;
  GArray<GParticleEffect*> effects;  // owned, in the order loaded
  GWideString folder;
};
