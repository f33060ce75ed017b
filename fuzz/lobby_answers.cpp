// What the online lobby sends: FSCommands with argument texts that come from
// the network, among them other players' recorded games (shot-log texts) and
// chat lines. The input is one answer per line, the command and its argument
// separated by a tab. Every answer goes through the lobby client's dispatch;
// each recorded game that arrives is replayed on a duel field beside a
// player's field for some frames, as the game form does.
#include <cstdint>
#include <string>

#include "app/online/GChatInput.h"
#include "app/online/GMultiplayerClient.h"
#include "base/data/GXmlDataset.h"
#include "game/field/GField.h"
#include "game/config/GGameConfig.h"
#include "game/field/GShotLog.h"
#include "game/balls/GSpritePool.h"
#include "host/test/w32test.h"

namespace {

constexpr int kFrames = 150;

constexpr char kConfig[] =
    "<Game><Constants><Constant CellRadius='20' BallRadius='17' FieldX='10' FieldY='20' FieldWidth='8' "
    "FieldHeight='11' GunY='480' Scale='1'/></Constants></Game>"
    "<Levels><Seeds RandomSeeds='1,2,3,4,5,6,7,8,9,10'/>"
    "<Multiplayer><Level Colors='[0,1,2,3]' Layout='[1,1,1,1,1,1,1,1,0,1,1,1,1,1,1,0]'/>"
    "<Level Colors='[0,1,2,3,4,5]' Layout='[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]'/></Multiplayer></Levels>";

class Replayer : public GMultiplayerListener {
 public:
  Replayer(GGameConfig* game, GShotLog* opponent) : config(game), log(opponent) {}

  void OnGame(int code) override {
    if (code != kGameArrived) return;
    for (int level = 0; level < 2; ++level) {
      GSpritePool pool;
      GField player;
      GField replayed;
      player.Init(nullptr, &pool, config, nullptr, nullptr, nullptr, nullptr);
      replayed.Init(nullptr, &pool, config, nullptr, nullptr, nullptr, nullptr);
      replayed.SetReplay(1);
      for (GField* field : {&player, &replayed}) {
        field->SetSeed(static_cast<uint32_t>(config->GetRandomSeed(level * 3)));
        field->SetLevel(static_cast<int16_t>(level));
      }
      log->cursor = 0;
      replayed.SetShotLog(log);
      player.SetState(fsDuelStart);
      replayed.SetState(fsDuelStart);
      for (int frame = 0; frame < kFrames; ++frame) {
        w32test::Advance(200);
        player.Update();
        replayed.Update();
      }
    }
  }
  void OnTop(const GWideString& rank, const GWideString& name, const GWideString& score) override {
    seen += rank.Length() + name.Length() + score.Length();
  }
  void OnTop10(const GWideString& text) override { seen += text.Length(); }
  void OnCountPlayers(const GWideString& count) override { seen += count.Length(); }
  void OnChatCount(const GWideString& count) override { seen += count.Length(); }

  int seen = 0;

 private:
  GGameConfig* config;
  GShotLog* log;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  w32test::UseVirtualClock();
  GXmlDataset document;
  if (!document.LoadFromText(GWideString(kConfig))) return 0;
  GGameConfig config;
  config.SetDefaultConstants(nullptr);
  config.ParseConstants(&document);
  config.ParseLevels(&document);
  GShotLog own;
  GShotLog opponent;
  GChatInput chat;  // no chat screen: lines are dropped
  GMultiplayerClient client;
  client.SetShotLogs(&own, &opponent);
  client.SetChatInput(&chat);
  Replayer replayer(&config, &opponent);
  client.AddListener(&replayer);
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t tab = line.find('\t');
    const std::string command = line.substr(0, tab);
    const std::string argument = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    client.OnCall(command.c_str(), argument.c_str());
    start = end + 1;
  }
  client.RemoveListener(&replayer);
  return 0;
}
