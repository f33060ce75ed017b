// What the online lobby sends, as the real screens show it. The game runs
// headless on the built data set (its dialogs, looks, fonts and pictures)
// with a duel's game screen, the top-ten screen and the chat screen open over
// one another, and every answer of the input is delivered as the lobby's
// control delivers an FSCommand: recorded games reach the duel, its best
// player the duel's banner, chat lines and counts the chat screen, and the
// online top ten the top-ten screen (as its OnTop10 takes the list). Frames
// run between answers, so every screen lays out and draws what arrived.
//
// The input is one answer per line (the first 16), the command and its
// argument separated by a tab. Before an input that answers a game request a
// duel that plays waits for a game again, as it does between levels. The
// seeds are answers in the lobby's own forms, one with the data set's
// recorded game.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/core/GGameApp.h"
#include "app/screens/GGameForm.h"
#include "app/core/GMainWindow.h"
#include "app/online/GMultiplayerClient.h"
#include "app/screens/GTopScoresForm.h"
#include "base/data/Scrambling.h"
#include "fuzz/AbsolutePaths.h"
#include "graphics/font/GFallbackFaces.h"
#include "host/test/w32test.h"
#include "host/flash/w32flash.h"
#include "platform/files/GRegistryKey.h"
#include "tests/TempFolder.h"

#ifndef QUORVEL_GAME_DIR
#error "QUORVEL_GAME_DIR names the built data set"
#endif

namespace {

constexpr int kFrameMs = 30;
constexpr int kMaxAnswers = 16;

// Hands the lobby's online list to the top-ten screen while it is open.
class TopTenRelay final : public GMultiplayerListener {
 public:
  explicit TopTenRelay(GMainWindow* shown) : window(shown) {}
  void OnTop10(const GWideString& text) override {
    if (auto* form = dynamic_cast<GTopScoresForm*>(window->FindDialogByName("TopScores")))
      form->OnTop10(text);
  }

 private:
  GMainWindow* window;
};

void WriteScrambled(const quorvel_test::TempFolder& folder, const std::string& relative, std::string xml) {
  UnscrambleBytes(xml.data(), nullptr, xml.size(), 219);
  folder.Write(relative, xml);
}

class Game {
 public:
  Game() {
    setenv("QUORVEL_HEADLESS", "1", 1);  // alerts are recorded, never shown
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The game reads its folder as the working folder and writes its log
    // there: this folder links to the data set's parts.
    for (const auto& part : std::filesystem::directory_iterator(QUORVEL_GAME_DIR))
      std::filesystem::create_symlink(part.path(), folder.path() / part.path().filename());
    setenv("QUORVEL_GAME_DIR", folder.path().c_str(), 1);
    setenv("QUORVEL_DATA_DIR", (folder.path() / "appdata").c_str(), 1);
    setenv("QUORVEL_REGISTRY_DIR", (folder.path() / "registry").c_str(), 1);
    w32test::SetAudioManualMode(true);
    {
      GRegistryKey key;  // the installation makes the screensaver's key
      key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, true, false);
    }
    WriteScrambled(
        folder, "appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
        "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iDuelLevel='-1'/></UserProfiles>");
    window = new GMainWindow;
    if (!window->Create("Quorvel", "Quorvel", 800, 600)) std::abort();
    app = window->GetGameApp();
    for (int i = 0; i < 400 && !TopIs("MainMenu"); ++i) {
      window->OnKeyDown(' ');  // the preloader and the intro end at a key
      Frames(1);
    }
    if (!TopIs("MainMenu")) std::abort();
    app->RunCommandNow("cmPlayDuel", "");
    Frames(2);
    app->RunCommandNow("cmShowTop10", "");
    Frames(2);
    app->RunCommand("cmShowDialog", "chat.xml");
    Frames(20);
    relay = new TopTenRelay(window);
    app->GetMultiplayerClient().AddListener(relay);
    if (app->GetGameForm() == nullptr || window->FindDialogByName("TopScores") == nullptr ||
        window->FindDialogByName("Chat") == nullptr)
      std::abort();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) window->OnUpdate(kFrameMs);
  }

  // Delivers the answer as the lobby's control delivers it.
  void Answer(const std::string& command, const std::string& argument) {
    HWND control = app->GetMultiplayerClient().GetFlashPlayer()->GetControlWindow();
    w32test::FlashNotify(control, FPCN_FSCOMMAND, reinterpret_cast<LONG_PTR>(command.c_str()),
                         reinterpret_cast<LONG_PTR>(argument.c_str()));
  }

  // A duel that plays waits for a game again, as between levels.
  void AwaitGame() {
    GGameForm* form = app->GetGameForm();
    if (form != nullptr && form->GetMode() == GGameForm::kPlayingDuel) form->NextLevel();
  }

  ~Game() {
    app->GetMultiplayerClient().RemoveListener(relay);
    delete relay;
    delete window;
  }

  bool StillOpen() const {
    return app->GetGameForm() != nullptr && window->FindDialogByName("TopScores") != nullptr &&
           window->FindDialogByName("Chat") != nullptr;
  }

 private:
  bool TopIs(const char* name) const {
    GDialog* top = window->GetTopDialog();
    return top != nullptr && top->GetName() == name && top->IsNormal() != 0;
  }

  quorvel_test::TempFolder folder;
  GMainWindow* window = nullptr;
  GGameApp* app = nullptr;
  TopTenRelay* relay = nullptr;
};

// The one game of the process, started before the first input (starting
// takes seconds, longer than an input may) and ended at exit before the
// host's own state goes (its music thread still uses that).
Game* theGame = nullptr;

}  // namespace

// fontconfig loads its configuration once, on the first character a game
// font lacks, and keeps blocks of it where leak checking cannot see them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::KeepPathsAbsolute(argc, argv);  // the game works in a folder of its own
  // That load takes a while: done here, before the first input's time runs.
  GFallbackFaces::Instance().FaceFor(U'\u4e2d');
  theGame = new Game;
  std::atexit([] { delete theGame; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  Game& game = *theGame;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find("doGame") != std::string::npos || text.find("ConnectionError") != std::string::npos)
    game.AwaitGame();
  size_t start = 0;
  for (int answers = 0; start <= text.size() && answers < kMaxAnswers; ++answers) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t tab = line.find('\t');
    // The control hands on zero-terminated texts.
    const std::string command = line.substr(0, std::min(tab, line.find('\0')));
    std::string argument = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    argument = argument.substr(0, argument.find('\0'));
    game.Answer(command, argument);
    game.Frames(1);
    start = end + 1;
  }
  // No answer may close a screen: each stays for the next input.
  if (!game.StillOpen()) std::abort();
  w32test::ResetMessageBoxes();
  return 0;
}
