// The game's configuration files as a user could change them: field
// constants, levels, skins and bubble graphics with the bubble and shadow
// animation files they name, and a field state string as a profile keeps it.
// The input is one XML text that may hold a Game, Levels, Skins and Graphics
// element and a Resume element whose State attribute is the state string,
// then optionally a NUL byte and an animation file (plain XML, scrambled
// here as it lies on disk) that the skin folder holds under every name a
// Graphics element gives by default ("bubble0.xml" to "bubble5.xml",
// "shadow.xml"). Every level it gives is then played for some frames in both
// rules with a few shots, so that malformed sizes, colours, layouts, states
// and animations reach the field.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/data/GXmlDataset.h"
#include "base/data/Scrambling.h"
#include "fuzz/FuzzFolder.h"
#include "game/field/GField.h"
#include "game/config/GGameConfig.h"
#include "game/balls/GSpritePool.h"
#include "host/test/w32test.h"

namespace {

constexpr int kFrames = 120;

void Play(GGameConfig& config, int mode, int level, const GWideString& state, const uint8_t* data,
          size_t size) {
  GSpritePool pool;
  GField field;
  field.Init(nullptr, &pool, &config, nullptr, nullptr, nullptr, nullptr);
  field.SetLevel(static_cast<int16_t>(level));
  field.SetSeed(static_cast<uint32_t>(size));
  field.SetSavedState(state);
  field.SetState(mode == 0 ? fsSoloStart : fsDuelStart);
  const GFieldConstants& c = config.Constants();
  for (int frame = 0; frame < kFrames; ++frame) {
    w32test::Advance(30);
    field.Update();
    if (field.GetState() == fsReady && size > 0) {
      const uint8_t b = data[frame % size];
      field.Shoot(static_cast<int16_t>(c.fieldX.ToInt() + b * 2),
                  static_cast<int16_t>(c.fieldY.ToInt() + b % 64),
                  static_cast<int16_t>(b % 3 == 0 ? b % 20 : -1), static_cast<int16_t>(b % 13));
    }
  }
  field.GetSavedState();
}

// The skin folder with the animation file under every default name.
std::string WriteAnimations(std::string animation) {
  UnscrambleBytes(animation.data(), nullptr, animation.size(), 219);
  for (const char* name : {"bubble0.xml", "bubble1.xml", "bubble2.xml", "bubble3.xml", "bubble4.xml",
                           "bubble5.xml", "shadow.xml"})
    fuzz::WriteFile(name, animation.data(), animation.size());
  return fuzz::Folder().string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  w32test::UseVirtualClock();
  const auto* bytes = reinterpret_cast<const char*>(data);
  const size_t cut = static_cast<size_t>(std::find(bytes, bytes + size, '\0') - bytes);
  const std::string text(bytes, cut);
  const std::string folder =
      WriteAnimations(cut < size ? std::string(bytes + cut + 1, size - cut - 1) : std::string());
  GXmlDataset document;
  if (!document.LoadFromText(GWideString(text.c_str()))) return 0;
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.ParseConstants(&document);
  config.ParseLevels(&document);
  config.ParseSkins(&document);
  config.ParseGraphics(&document, folder.c_str());
  GXmlDataset* resume = document.Child("Resume");
  const GWideString state = resume != nullptr ? resume->GetAttributeString("State", "") : GWideString();
  const int levels = config.soloLevels.Count() > config.multiplayerLevels.Count()
                         ? config.soloLevels.Count()
                         : config.multiplayerLevels.Count();
  for (int mode = 0; mode < 2; ++mode)
    for (int level = -1; level <= levels && level < 4; ++level) Play(config, mode, level, state, data, size);
  return 0;
}
