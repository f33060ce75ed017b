// The game's configuration files as a user could change them: field
// constants, levels, skins and bubble graphics, and a field state string as a
// profile keeps it. The input is one XML text that may hold a Game, Levels,
// Skins and Graphics element and a Resume element whose State attribute is the
// state string. Every level
// it gives is then played for some frames in both rules with a few shots, so
// that malformed sizes, colours, layouts and states reach the field.
#include <cstdint>
#include <string>

#include "base/GXmlDataset.h"
#include "game/GField.h"
#include "game/GGameConfig.h"
#include "game/GSpritePool.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  w32test::UseVirtualClock();
  const std::string text(reinterpret_cast<const char*>(data), size);
  GXmlDataset document;
  if (!document.LoadFromText(GWideString(text.c_str()))) return 0;
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.ParseConstants(&document);
  config.ParseLevels(&document);
  config.ParseSkins(&document);
  config.ParseGraphics(&document, "fuzz-no-such-folder");
  GXmlDataset* resume = document.Child("Resume");
  const GWideString state = resume != nullptr ? resume->GetAttributeString("State", "") : GWideString();
  const int levels = config.soloLevels.Count() > config.multiplayerLevels.Count()
                         ? config.soloLevels.Count()
                         : config.multiplayerLevels.Count();
  for (int mode = 0; mode < 2; ++mode)
    for (int level = -1; level <= levels && level < 4; ++level) Play(config, mode, level, state, data, size);
  return 0;
}
