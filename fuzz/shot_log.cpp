// The how-to-play recording "htp.dat" as a user could change it: the bytes
// are read as the screen reads the file (ten-character blocks in text mode)
// and as the duel reads a received game (the text form), and the log is then
// replayed on the demo field, so that odd times, aim points and landing
// cells reach the field.
#include <cstdint>
#include <string>

#include "base/text/GWideString.h"
#include "base/data/GXmlDataset.h"
#include "fuzz/FuzzFolder.h"
#include "game/field/GField.h"
#include "game/config/GGameConfig.h"
#include "game/field/GShotLog.h"
#include "game/balls/GSpritePool.h"
#include "host/test/w32test.h"

namespace {

constexpr int kFrames = 600;
constexpr int kFrameMs = 200;  // one recorded time step a frame
constexpr const char* kDemoField =
    "<Game><Constants><Constant CellRadius='10' BallRadius='9' VelMin='8' VelMax='15' FieldX='60' "
    "FieldY='150' FieldWidth='10' FieldHeight='14' GunY='290' Scale='2'/></Constants></Game>";

void Replay(GGameConfig& config, GShotLog& log) {
  GSpritePool pool;
  const int16_t counts[2] = {400, 400};
  pool.Create(2, counts);
  GField field;
  field.Init(nullptr, &pool, &config, nullptr, nullptr, nullptr, nullptr);
  field.SetShotLog(&log);
  field.SetReplay(1);
  field.SetLevel(-1);
  field.SetSeed(0);
  field.SetState(fsSoloStart);
  for (int frame = 0; frame < kFrames && field.GetState() != fsStopped; ++frame) {
    w32test::Advance(kFrameMs);
    field.Update();
  }
  field.SaveState();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  w32test::UseVirtualClock();
  static GGameConfig* config = [] {
    auto* made = new GGameConfig;
    made->SetDefaultConstants(nullptr);
    GXmlDataset document;
    if (document.LoadFromText(GWideString(kDemoField))) made->ParseConstants(&document);
    return made;
  }();
  fuzz::WriteFile("htp.dat", data, size);
  GShotLog log;
  log.LoadFromFile((fuzz::Folder() / "htp.dat").c_str());
  Replay(*config, log);
  const std::string text(reinterpret_cast<const char*>(data), size);
  log.Parse(text.c_str());
  delete[] log.Build();
  Replay(*config, log);
  return 0;
}
