/*
 * Runs the screen saver's start-up and window on a simulated Windows layer and checks when it
 * ends, what it draws and which files it leaves alone. The fixture writes a small game folder, a
 * registry key and a player profile into a temporary folder; Start then calls the start-up with a
 * shell that hands over the window instead of looping. Tests feed that window messages, updates or
 * new sizes and read the outcome from QuitPosted, the pixels, the log or the message boxes.
 * Windows, queues and environment variables are process-wide, so state has to be reset between
 * tests and between the cases of one test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/GGameApp.h"
#include "app/core/GProfileStore.h"
#include "base/data/FileReading.h"
#include "base/data/Scrambling.h"
#include "graphics/store/GBitmapStore.h"
#include "gui/dialog/GDialog.h"
#include "host/draw/Viewport.h"
#include "host/files/w32file.h"
#include "host/test/w32test.h"
#include "host/test/w32test_module.h"
#include "host/window/EndRequest.h"
#include "host/window/w32queue.h"
#include "platform/files/GRegistryKey.h"
#include "saver/GSaverWindow.h"
#include "saver/SaverStartup.h"
#include "tests/TempFolder.h"
#include "tests/gui/GuiTestSupport.h"
#include "tools/lib/PackWriter.h"
#include "tools/lib/ResourceWriter.h"

namespace {

namespace fs = std::filesystem;

// The scene is built from the registered controls and looks, which every
// saver destroyed before empties.
[[maybe_unused]] const bool kFreshRegistries = gui_test::RestoreRegistriesBeforeEachTest();

// Only the first part of the box's text: the test of the missing game folder appends the folder
// that was searched.
constexpr const char* kCannotStart = "Cannot initialize the screen saver! Please reinstall.";

// The bytes are changed in place in the by-value copy, so the length stays the same and the
// caller's text is untouched.
std::string Scramble(std::string text) {
  UnscrambleBytes(text.data(), nullptr, text.size(), 219);
  return text;
}

// One opaque colour over the whole picture, four bytes a pixel in the order R, G, B, A. The cast
// comes first so that the size is computed in size_t: 16 by 16 gives 1024 bytes.
RgbaImage Filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  RgbaImage picture;
  picture.width = w;
  picture.height = h;
  picture.rgba.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < picture.rgba.size(); i += 4) {
    picture.rgba[i] = r;
    picture.rgba[i + 1] = g;
    picture.rgba[i + 2] = b;
    picture.rgba[i + 3] = 255;
  }
  return picture;
}

// The password check of the system, as a test answers it.
int g_passwordAnswer = 0;
// Globals, because the check is a plain function without a context argument. They outlive a test,
// so a test that reads the counter sets it to 0 first.
int g_passwordAsked = 0;
// Reached through a cast function pointer registered as an export of PASSWORD.CPL, so the compiler
// can't check its signature against the caller's; change both together.
BOOL VerifyPassword(HWND) {
  ++g_passwordAsked;
  return g_passwordAnswer;
}

// A game folder of two interface skins, each with its own scene dialog and
// pictures, and a player whose profile chose the second skin. The working
// folder is another folder, so the saver's log goes to the state folder.
class SaverWindowTest : public testing::Test {
 protected:
  // The order matters: the environment variables must point into the temporary folder before
  // WriteGame and WriteKey run, or the profile and the registry key would be written somewhere
  // else.
  void SetUp() override {
    w32test::ResetWindows();
    w32test::ResetMessageBoxes();
    w32test::ResetModules();
    w32test::UseVirtualClock();
    host::ResetQueues();
    game = folder.path() / "game";
    setenv("QUORVEL_DATA_DIR", (folder.path() / "appdata").c_str(), 1);
    setenv("QUORVEL_REGISTRY_DIR", (folder.path() / "registry").c_str(), 1);
    // Kept so that TearDown can hand the caller's value back; the other folders' variables are
    // simply unset there.
    if (const char* state = std::getenv("XDG_STATE_HOME")) previousState = state;
    setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);
    // A value inherited from the desktop running the tests would turn a plain "-root" into a
    // request for that window.
    unsetenv("XSCREENSAVER_WINDOW");
    WriteGame();
    // The default state of a test is an earned saver with a valid game folder; tests of other
    // states overwrite the value or point the registry at an empty folder.
    WriteKey((game.string() + "/").c_str(), "True");
    fs::create_directories(folder.path() / "work");
    fs::current_path(folder.path() / "work");
  }

  // Undoes the process-wide settings, including those that only some tests make, such as the
  // parent resolver and the old platform version, so that a test which stops at a failed assertion
  // can't influence the next one.
  void TearDown() override {
    // The resolvers hold window handles of the finished test, which mean nothing once the windows
    // are reset.
    GSaverWindow::SetParentResolver(nullptr);
    w32test::SetVersion(5, 1, 2600, VER_PLATFORM_WIN32_NT, "");
    w32test::UseRealVersion();
    w32test::ResetModules();
    w32test::UseRealClock();
    w32test::ResetWindows();
    host::ResetQueues();
    // The base folder is one shared buffer; left filled, it would give the next test the path of a
    // folder that is gone.
    std::memset(BaseFolder(), 0, kBaseFolderSize);
    unsetenv("QUORVEL_DATA_DIR");
    unsetenv("QUORVEL_REGISTRY_DIR");
    unsetenv("XSCREENSAVER_WINDOW");
    setenv("XDG_STATE_HOME", previousState.c_str(), 1);
  }

  // Passing null for either argument leaves that value unwritten, and an earlier one stays as it
  // was. This lets a test change the earned flag alone and keep the app_path of SetUp. A failed
  // assertion returns from this helper only, not from the test that called it.
  static void WriteKey(const char* appPath, const char* enabled) {
    GRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, kScreenSaverKey, true, false);
    ASSERT_EQ(key.failed, 0);
    if (appPath != nullptr) key.WriteString("app_path", appPath);
    // The flag is stored as raw bytes with its closing zero, so "True" takes 5 bytes and "False"
    // 6.
    if (enabled != nullptr)
      key.WriteBinary("ScreenSaverIsAble", enabled, static_cast<int>(std::strlen(enabled) + 1));
  }

  // Writes one pack of 16x16 pictures under the given names. The red part tells the pictures
  // apart, since it depends on the position in the list.
  void Pack(const std::string& relative, const std::vector<std::string>& names) const {
    PackWriter writer;
    std::string error;
    // Raised before each picture is made: the first gets red 50, the second 80. The mark is second
    // in its skin's pack, which gives it the colour 80,40,90 that the pixel tests rely on;
    // reordering the names would break them.
    uint8_t shade = 20;
    for (const std::string& name : names)
      ASSERT_TRUE(writer.Add(name, 2, Filled(16, 16, shade += 30, 40, 90), 0, 0, &error)) << error;
    fs::create_directories(game / relative);
    ASSERT_TRUE(writer.Write((game / relative).string(), 1 << 20));
  }

  // The two skins differ in dialog name, mark name, particle name and background colour, so a test
  // can tell from what was loaded which skin was used.
  void WriteGame() {
    Pack("800x600/Interface/common_skin", {"LOGO"});
    for (int skin = 1; skin <= 2; ++skin) {
      const std::string folderName = "800x600/Interface/Skin" + std::to_string(skin);
      // The same string names the picture in the pack and the label's animator in the dialog, so
      // the label shows that very picture at 100,100.
      const std::string mark = "SKIN" + std::to_string(skin) + "MARK";
      Pack(folderName, {"FLOATB", mark});
      Pack(folderName + "/PARTICLES", {"P_DISC" + std::to_string(skin)});
      folder.Write("game/" + folderName + "/scr_saver_wnd.xml",
                   Scramble("<Dialog Name='Scene" + std::to_string(skin) +
                            "'><Control Type='BACKGROUND' Name='Background'><Animator ID='7'/></Control>"
                            "<Control Type='STATIC LABEL' Name='lblMark'><Animator ID='" +
                            mark + "' Pos_x='100' Pos_y='100'/></Control></Dialog>"));
      // Green depends on the skin: 30,60,200 for skin 1 and 30,120,200 for skin 2. The preview
      // test looks for the first.
      const std::vector<uint8_t> tga = MakeTga(Filled(160, 120, 30, 60 * skin, 200), 24);
      folder.Write("game/" + folderName + "/Data7.dat", std::string(tga.begin(), tga.end()));
    }
    folder.Write("game/800x600/Game/skins.xml",
                 Scramble("<Skins><BGShadowColor Skin1='203040' Skin2='405060' Skin3='607080'/></Skins>"));
    // The score of 500 is there to be ignored: the scene test expects the running saver to report
    // 0.
    folder.Write(
        "game/800x600/Game/levels.xml",
        Scramble("<Levels><CPUMHzThreshold Value='1'/><OpenScreenSaverScore Value='500'/></Levels>"));
    // The player chose the second skin; the saver must not care, nor touch
    // the player's files.
    profileFolder = folder.path() / "appdata" / "Tervanik" / "Quorvel" / "PROFILES";
    // The folder has to exist before the store saves into it.
    fs::create_directories(profileFolder);
    GProfileStore store;
    store.SetFolder(profileFolder.c_str());
    ASSERT_NE(store.GetDocument().LoadFromText(GProfileStore::kNewDocument), 0);
    store.current.name = "Ann";
    // Counted from zero, so 1 is the second skin.
    store.iCurrSkin = 1;
    ASSERT_NE(store.SaveProfileAs("Ann"), 0);
    store.SetDefault("Ann");
    // The bytes need no meaning; the scene test only compares them, and the file's time, before
    // and after a run.
    folder.Write("appdata/Tervanik/Quorvel/PROFILES/00000000.bin", std::string(300, 'r'));
  }

  // Makes the saver's window for the command line as the start-up does;
  // null when the start-up ended without one.
  GSaverWindow* Start(const char* commandLine, int expectedResult = 0) {
    // SaverAppMain builds its shell through this callback. KeptShell puts the window into the
    // fixture, where it outlives the shell and can be driven step by step after the start-up has
    // returned.
    const int result = SaverAppMain(
        commandLine, [this]() -> std::unique_ptr<GSaverShell> { return std::make_unique<KeptShell>(this); });
    // An expectation rather than an assertion, so the window is still returned and the caller can
    // look at it after a wrong result.
    EXPECT_EQ(result, expectedResult);
    // The fixture keeps ownership: the pointer is good until window is reset or a further Start
    // replaces it.
    return window.get();
  }

  // Hands the window to the test instead of running its main loop.
  class KeptShell : public GSaverShell {
   public:
    // The new window is constructed before the assignment destroys an old one. Tests that start
    // several times therefore reset window first, so that two savers don't exist at once.
    explicit KeptShell(SaverWindowTest* test) : test(test) {
      test->window = std::make_unique<GSaverWindow>();
    }
    int Create(const SaverCommand& command) override { return test->window->Create(command); }
    int CreateBlack(const SaverCommand& command) override { return test->window->CreateBlack(command); }
    // Does nothing, so the start-up returns with the window still open. Tests pump messages
    // through QuitPosted, or call the window's own Run.
    void Run() override {}

   private:
    SaverWindowTest* test;
  };

  // Whether the saver asked to end, taking the request.
  static bool QuitPosted() {
    MSG msg{};
    bool quit = false;
    // Pending messages (paints among them) are handled as the main loop
    // would; a bound keeps a fault from turning into a hang.
    for (int i = 0; i < 1000 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE; ++i) {
      // WM_QUIT is noted but not dispatched, and the loop goes on, so messages behind it are
      // handled too and don't reach the next case. The request is used up: a second call returns
      // false unless the saver asks again.
      if (msg.message == WM_QUIT) {
        quit = true;
      } else {
        DispatchMessageA(&msg);
      }
    }
    return quit;
  }

  // Packs a position as mouse messages carry it, x in the low word and y in the high one: At(3, 9)
  // is 0x00090003. x must lie between 0 and 65535, or its bits would spill into y.
  static LPARAM At(int x, int y) { return static_cast<LPARAM>((y << 16) | x); }

  // Follows the XDG_STATE_HOME that SetUp put inside the temporary folder.
  fs::path LogFile() const { return folder.path() / "state" / "quorvel" / "Zembra.html"; }

  // Returns the text from each "Error:" to the end of its line. The log is HTML, so closing tags
  // come between the mark and the message, and expected values have to contain them. On a last
  // line without a line break the length becomes huge and substr cuts it at the end of the text.
  std::vector<std::string> LogErrors() const {
    const std::string text = quorvel_test::TempFolder::Read(LogFile());
    std::vector<std::string> lines;
    static const std::string kMark = "Error:";
    for (size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + 1))
      lines.push_back(text.substr(at, text.find('\n', at) - at));
    return lines;
  }

  // The core a test ends with empties the registries; the next test finds
  // them full again.
  gui_test::RegistrySnapshot registries;
  quorvel_test::TempFolder folder;
  std::string previousState;
  fs::path game;
  fs::path profileFolder;
  std::unique_ptr<GSaverWindow> window;
};

// A mouse position counts when it differs from the one before it, and the sixth such position ends
// the saver. Moving back and forth between two points therefore ends it, while ten messages
// covering just two positions don't. In test mode this input is ignored, and the close box or a
// suspend request ends it.
TEST_F(SaverWindowTest, InputEndsTheFullScreenSaverButNotTheTest) {
  struct Message {
    UINT id;
    WPARAM wparam;
    LPARAM lparam;
  };
  struct Case {
    const char* name;
    const char* line;
    std::vector<Message> messages;
    bool ends;
  };
  // Positions start away from 0,0 and the first one already counts, which is why six moves are
  // enough and not seven.
  const auto move = [](int x, int y) { return Message{WM_MOUSEMOVE, 0, At(x, y)}; };
  const Case cases[] = {
      {"six distinct positions",
       "zembra /s",
       {move(1, 1), move(2, 1), move(3, 1), move(4, 1), move(5, 1), move(6, 1)},
       true},
      {"five distinct positions",
       "zembra /s",
       {move(1, 1), move(2, 1), move(3, 1), move(4, 1), move(5, 1)},
       false},
      {"six positions along y alone",
       "zembra /s",
       {move(4, 1), move(4, 2), move(4, 3), move(4, 4), move(4, 5), move(4, 6)},
       true},
      {"five positions along y alone",
       "zembra /s",
       {move(4, 1), move(4, 2), move(4, 3), move(4, 4), move(4, 5)},
       false},
      {"repeated positions",
       "zembra /s",
       {move(7, 7), move(7, 7), move(7, 7), move(7, 7), move(7, 7), move(7, 7), move(7, 7), move(8, 7),
        move(8, 7), move(8, 7)},
       false},
      {"back and forth counts each change",
       "zembra /s",
       {move(1, 1), move(2, 2), move(1, 1), move(2, 2), move(1, 1), move(2, 2)},
       true},
      {"a key", "zembra /s", {{WM_KEYDOWN, 'A', 0}}, true},
      {"a left press", "zembra /s", {{WM_LBUTTONDOWN, 0, At(3, 3)}}, true},
      {"a right double click", "zembra /s", {{WM_RBUTTONDBLCLK, 0, At(3, 3)}}, true},
      {"a wheel turn", "zembra /s", {{WM_MOUSEWHEEL, 120u << 16, At(3, 3)}}, true},
      {"an X button", "zembra /s", {{WM_XBUTTONDOWN, 0, At(3, 3)}}, true},
      {"another program activated", "zembra /s", {{WM_ACTIVATEAPP, FALSE, 0}}, true},
      {"a suspend request", "zembra /s", {{0x0218, 4, 0}}, true},
      {"button releases",
       "zembra /s",
       {{WM_LBUTTONUP, 0, At(3, 3)}, {WM_RBUTTONUP, 0, At(3, 3)}, {WM_MBUTTONUP, 0, At(3, 3)}},
       false},
      {"Alt and F10", "zembra /s", {{WM_SYSKEYDOWN, 0x12, 0}, {WM_SYSKEYDOWN, 0x79, 0}}, false},
      {"system commands",
       "zembra /s",
       {{WM_SYSCOMMAND, SC_CLOSE, 0}, {WM_SYSCOMMAND, SC_MINIMIZE, 0}},
       false},
      {"test: every kind of input",
       "zembra /t",
       {move(1, 1),
        move(2, 1),
        move(3, 1),
        move(4, 1),
        move(5, 1),
        move(6, 1),
        move(7, 1),
        {WM_KEYDOWN, 'A', 0},
        {WM_LBUTTONDOWN, 0, At(3, 3)},
        {WM_MOUSEWHEEL, 120u << 16, At(3, 3)},
        {WM_ACTIVATEAPP, FALSE, 0},
        {WM_SYSCOMMAND, SC_MINIMIZE, 0}},
       false},
      {"test: the close box", "zembra /t", {{WM_SYSCOMMAND, SC_CLOSE, 0}}, true},
      {"test: a suspend request", "zembra /t", {{0x0218, 4, 0}}, true},
      {"the window destroyed from outside", "zembra /s", {{WM_CLOSE, 0, 0}}, true},
  };
  // Each case starts a new saver, so no move count or pending quit carries over from the case
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w32test::ResetWindows();
    host::ResetQueues();
    window.reset();
    GSaverWindow* saver = Start(c.line);
    ASSERT_NE(saver, nullptr);
    // Besides checking, this handles the messages left from the start-up, so that a later quit can
    // only come from the case's input.
    ASSERT_FALSE(QuitPosted()) << "nothing ends it before the input";
    // Sent rather than posted: the window procedure has handled each message, in order, before the
    // next one goes out.
    for (const Message& m : c.messages) SendMessageA(saver->GetHwnd(), m.id, m.wparam, m.lparam);
    EXPECT_EQ(QuitPosted(), c.ends);
  }
}

// Runs the saver's own main loop; a saver still running after the bound is
// ended from outside, so a saver that never ends fails the test in seconds.
// Whether the bound had to end it.
bool RunEndedByTheBound(GSaverWindow& saver, std::chrono::seconds bound) {
  std::mutex mutex;
  std::condition_variable returned;
  bool done = false;
  bool ended = false;
  // Read here because inside the watchdog the same call would give the watchdog's own thread, and
  // the quit message would never reach the loop.
  const DWORD loopThread = GetCurrentThreadId();
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers spurious wake-ups and a saver that returned before the watchdog began
    // to wait. True means the loop ended by itself, and no message is posted.
    if (returned.wait_for(lock, bound, [&] { return done; })) return;
    ended = true;
    PostThreadMessageA(loopThread, WM_QUIT, 0, 0);
  });
  saver.Run();
  {
    // Set under the lock, so the change can't fall between the watchdog's check of done and its
    // going to sleep, which would lose the wake-up.
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  returned.notify_one();
  // Joining first makes it valid to read ended without the lock, and the thread must not outlive
  // the locals it refers to.
  watchdog.join();
  return ended;
}

TEST_F(SaverWindowTest, RealInputThroughTheMainLoopEndsTheSaver) {
  // A saver that closes by itself tells the system that it started (1) and that it stopped (0).
  // One ended by the posted WM_QUIT leaves just the first call, as the next list has it.
  const auto asSaverRan = std::vector<std::pair<UINT, UINT>>{{SPI_SETSCREENSAVERRUNNING, 1},
                                                             {SPI_SETSCREENSAVERRUNNING, 0}};
  const auto stillRunning = std::vector<std::pair<UINT, UINT>>{{SPI_SETSCREENSAVERRUNNING, 1}};
  struct Case {
    const char* name;
    int moves;
    bool endsByItself;
    bool alongY;  // the pointer moves down instead of right
  };
  // Five and six sit on both sides of the limit; the case along y makes sure that a change in y
  // alone is counted as well.
  for (const Case& c :
       {Case{"six positions end it", 6, true, false}, Case{"five do not: the bound ends it", 5, false, false},
        Case{"six along y alone end it", 6, true, true}}) {
    SCOPED_TRACE(c.name);
    w32test::ResetWindows();
    w32test::ResetModules();
    host::ResetQueues();
    window.reset();
    GSaverWindow* saver = Start("zembra /s");
    ASSERT_NE(saver, nullptr);
    for (int i = 0; i < c.moves; ++i) {
      // Steps of 10 pixels from 300 on: six moves run from 300 to 350, no position repeated.
      const int step = 300 + 10 * i;
      // The motion is injected before Run starts, so the loop finds it waiting and the outcome
      // doesn't depend on timing.
      w32test::InjectMotion(saver->GetHwnd(), c.alongY ? 300 : step, c.alongY ? step : 300, false);
    }
    const auto started = std::chrono::steady_clock::now();
    // The case that needs the bound gets a short one, as it waits the whole time. The others get
    // 20 seconds, which only a failure uses up.
    const bool bounded = RunEndedByTheBound(*saver, std::chrono::seconds(c.endsByItself ? 20 : 2));
    EXPECT_EQ(bounded, !c.endsByItself);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    // An accepted ending leaves the count standing, unlike a refused password, which sets it back
    // to 0.
    EXPECT_EQ(saver->GetMoveCount(), c.moves);
    EXPECT_EQ(w32test::SystemParameterCalls(), c.endsByItself ? asSaverRan : stillRunning);
  }
}

// Any key a keyboard has ends the full-screen saver at its first press, the
// keys without a letter too: Space, the Windows (Super) key, the menu key,
// Pause, a media key, and one the host has no code for.
TEST_F(SaverWindowTest, TheFirstPressOfAnyKeyEndsTheSaver) {
  // Key usage numbers in the order in which the comment above lists the keys; 0 is the key without
  // a code.
  const int kUsages[] = {44, 227, 101, 72, 261, 0};
  for (int usage : kUsages) {
    SCOPED_TRACE(usage);
    w32test::ResetWindows();
    host::ResetQueues();
    window.reset();
    GSaverWindow* saver = Start("zembra /s");
    ASSERT_NE(saver, nullptr);
    ASSERT_FALSE(QuitPosted());
    // Injected as a key of the host instead of sent as WM_KEYDOWN, so the translation from the
    // host's key to a message is tested too. It is a press without a release.
    w32test::InjectKey(saver->GetHwnd(), usage, true);
    EXPECT_TRUE(QuitPosted());
  }
}

// With a password check loaded, an ending input only asks. A refusal keeps the saver and clears
// the move count, so another six positions are needed before it asks again.
TEST_F(SaverWindowTest, RefusedPasswordKeepsTheSaverAndStartsTheCountAgain) {
  // The password check belongs to the Windows 9x platform; the next test shows that the hook stays
  // unset without this version.
  w32test::SetVersion(4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS, "");
  {
    GRegistryKey desktop;
    desktop.Open(HKEY_CURRENT_USER, "Control Panel\\Desktop", true, false);
    const int on = 1;
    // Stored as a 4-byte number, not as text.
    desktop.WriteBinary("ScreenSaveUsePassword", &on, 4);
  }
  // Makes the simulated module available under the name and export that the saver looks for.
  w32test::AddModule("PASSWORD.CPL", {{"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(&VerifyPassword)}});
  GSaverWindow* saver = Start("zembra /s");
  ASSERT_NE(saver, nullptr);
  // The version, the registry value and the module have to be in place before this call, and the
  // assertion after it makes sure the hook was really found. Otherwise the rest would test a saver
  // without a password.
  saver->SetupPasswordHook();
  ASSERT_TRUE(saver->HasPasswordHook());
  g_passwordAsked = 0;
  g_passwordAnswer = 0;
  const HWND hwnd = saver->GetHwnd();
  // The sixth position, x = 6, is the one that asks; five would leave the counter at 0.
  for (int x = 1; x <= 6; ++x) SendMessageA(hwnd, WM_MOUSEMOVE, 0, At(x, 9));
  EXPECT_EQ(g_passwordAsked, 1);
  EXPECT_FALSE(QuitPosted()) << "a refused password keeps the saver";
  EXPECT_EQ(saver->GetMoveCount(), 0);
  // Five new positions, 11 to 15, come one short of the limit. Had the refusal not cleared the
  // count, the first of them would have asked again.
  for (int x = 11; x <= 15; ++x) SendMessageA(hwnd, WM_MOUSEMOVE, 0, At(x, 9));
  EXPECT_EQ(g_passwordAsked, 1) << "five positions are not enough after a refusal";
  g_passwordAnswer = 1;
  // The sixth position since the refusal asks a second time, and now the answer is yes.
  SendMessageA(hwnd, WM_MOUSEMOVE, 0, At(16, 9));
  EXPECT_EQ(g_passwordAsked, 2);
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(w32test::LoadedModuleCount(), 0) << "the module is freed at the end";
  // A suspend request does not pass a loaded password check.
  EXPECT_FALSE(saver->HasPasswordHook());
}

TEST_F(SaverWindowTest, WithoutPasswordSupportTheFirstEndingInputEnds) {
  // Not the old platform: the module is never loaded, even when it exists.
  w32test::AddModule("PASSWORD.CPL", {{"VerifyScreenSavePwd", reinterpret_cast<FARPROC>(&VerifyPassword)}});
  GSaverWindow* saver = Start("zembra /s");
  ASSERT_NE(saver, nullptr);
  saver->SetupPasswordHook();
  EXPECT_FALSE(saver->HasPasswordHook());
  g_passwordAsked = 0;
  // One key press is enough, and the counter staying at 0 shows that the available module was not
  // consulted.
  SendMessageA(saver->GetHwnd(), WM_KEYDOWN, 'Q', 0);
  EXPECT_EQ(g_passwordAsked, 0);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(SaverWindowTest, SceneComesFromTheGameFolderInSkinOneAndLeavesThePlayerAlone) {
  // Takes the contents together with the time of the last write, so that rewriting a file with the
  // same bytes is noticed as well.
  const auto before = [&](const char* name) {
    const fs::path file = profileFolder / name;
    return std::make_pair(quorvel_test::TempFolder::Read(file), fs::last_write_time(file));
  };
  const auto profiles = before("profiles.xml");
  const auto record = before("00000000.bin");
  GSaverWindow* saver = Start("zembra /s");
  ASSERT_NE(saver, nullptr);
  GGameApp* app = saver->GetGameApp();
  ASSERT_NE(app, nullptr);
  GDialog* top = saver->GetTopDialog();
  ASSERT_NE(top, nullptr);
  // The profile chose skin 2, so this name shows that the player's choice was not applied.
  EXPECT_EQ(std::string(top->GetName().Narrow()), "Scene1");
  GBitmapStore* store = app->GetBitmapStore();
  EXPECT_GE(store->FindByName("SKIN1MARK", 0, -1), 0);
  // A negative index means that the store has no such picture: skin 2's pack was not loaded beside
  // skin 1's.
  EXPECT_LT(store->FindByName("SKIN2MARK", 0, -1), 0);
  EXPECT_GE(store->FindByName("P_DISC1", 0, -1), 0);
  EXPECT_GE(store->FindByName("LOGO", 0, -1), 0);
  EXPECT_EQ(app->GetOpenScreenSaverScore(), 0);
  EXPECT_TRUE(saver->IsFullScreen());
  for (int i = 0; i < 5; ++i) saver->OnUpdate(30);
  SendMessageA(saver->GetHwnd(), WM_KEYDOWN, 'Q', 0);
  ASSERT_TRUE(QuitPosted());
  // Called by hand because no main loop runs here. The log is read after it, so errors during the
  // shutdown count too, and app is still used until window is reset below.
  saver->OnExit();
  EXPECT_EQ(LogErrors(), std::vector<std::string>{});
  EXPECT_EQ(app->GetSoundEngine(), nullptr);
  EXPECT_TRUE(w32test::SoundBuffers().empty()) << "no sound was made";
  // Destroyed before the files are compared, so anything written during destruction would be
  // noticed.
  window.reset();
  EXPECT_EQ(before("profiles.xml"), profiles);
  EXPECT_EQ(before("00000000.bin"), record);
  EXPECT_TRUE(fs::exists(LogFile())) << "the log is in the state folder";
  EXPECT_TRUE(fs::is_empty(folder.path() / "work")) << "nothing is left in the working folder";
  EXPECT_FALSE(fs::exists(game / "Zembra.html"));
}

// A start-up that can't find its game folder returns 1, shows one box and makes no window. The
// saver object itself still exists, because the shell's constructor made it.
TEST_F(SaverWindowTest, MissingOrOverlongGameFolderCannotStart) {
  struct Case {
    const char* name;
    bool writeValue;
    std::string appPath;
  };
  // A path of exactly kBaseFolderSize characters is the shortest that doesn't fit, since the
  // closing zero needs one more byte. The second length lies far beyond the buffer.
  const Case cases[] = {
      {"no app_path", false, ""},
      {"as long as the base folder", true, std::string(kBaseFolderSize, 'p')},
      {"far longer", true, std::string(kBaseFolderSize + 1000, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh registry for each case; in the shared one the app_path written by SetUp would still
    // be found, and the case without a value would test nothing.
    const quorvel_test::TempFolder registry;
    setenv("QUORVEL_REGISTRY_DIR", (registry.path() / "r").c_str(), 1);
    fs::current_path(folder.path() / "work");
    WriteKey(c.writeValue ? c.appPath.c_str() : nullptr, "True");
    w32test::ResetMessageBoxes();
    window.reset();
    ASSERT_NE(Start("zembra /s", 1), nullptr);
    std::vector<std::string> texts;
    for (const auto& box : w32test::MessageBoxes()) texts.push_back(box.caption + ": " + box.text);
    // The box names the folder looked in: there is no app_path to look in.
    EXPECT_EQ(texts,
              std::vector<std::string>{std::string("Alert: ") + kCannotStart + " The game's data is not in " +
                                       host::GameFolder() + "/ (beside the program)."});
    EXPECT_EQ(window->GetHwnd(), nullptr) << "no window was made";
    // strnlen returns the full size when it finds no zero, so this checks that the shared buffer
    // is still terminated after a path that was too long.
    EXPECT_LT(strnlen(BaseFolder(), kBaseFolderSize), kBaseFolderSize);
  }
}

// The settings panel's little screen, another program's window, shows the
// picture scaled to fill it (aspect kept, black bands), and so it does at
// every size its owner gives it.
TEST_F(SaverWindowTest, PreviewFillsItsParentScaledAndEndsWithIt) {
  const HWND parent = w32test::MakeForeignWindow(300, 200, "Settings");
  ASSERT_NE(parent, nullptr);
  // The command line carries just a number; the resolver turns it into a window. Any number but 77
  // gives null, so a wrongly parsed handle would fail the start.
  GSaverWindow::SetParentResolver([parent](uint32_t n) { return n == 77 ? parent : nullptr; });
  GSaverWindow* saver = Start("zembra /p 77");
  ASSERT_NE(saver, nullptr);
  ASSERT_NE(saver->GetHwnd(), nullptr);
  EXPECT_EQ(saver->GetGameApp(), nullptr) << "the game is not started in preview";
  // The background colour of skin 1 from WriteGame; black is what the bands must show.
  const std::vector<int> picture{30, 60, 200}, black{0, 0, 0};
  // The narrow, tall size forces bands above and below the picture, and the wider ones show that
  // it also grows with its parent.
  for (const auto& [w, h] : {std::pair{300, 200}, std::pair{120, 300}, std::pair{640, 400}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    w32test::ResizeForeignWindow(parent, w, h);
    // The new size is picked up during an update, so this has to come before painting.
    saver->OnUpdate(30);
    EXPECT_FALSE(QuitPosted());
    saver->PaintPreview();
    int shownWidth = 0, shownHeight = 0;
    const std::vector<uint8_t> shown = w32test::ReadWindowPixels(parent, &shownWidth, &shownHeight);
    ASSERT_EQ(shownWidth, w);
    ASSERT_EQ(shownHeight, h);
    // The buffer holds three bytes a pixel, blue first, in rows without padding; the result is
    // turned round to R, G, B. The width is captured under a new name because C++17 lambdas can't
    // capture a structured binding.
    const auto pixel = [&, width = w](int x, int y) {
      const uint8_t* p = &shown[(static_cast<size_t>(y) * width + x) * 3];
      return std::vector<int>{p[2], p[1], p[0]};
    };
    const host::Viewport fitted =
        host::Viewport::Fit(w, h, GSaverWindow::kPreviewShownWidth, GSaverWindow::kPreviewShownHeight);
    // One pixel in from the corner, here and at the far end, so that rounding or blending at the
    // scaled edge doesn't matter.
    const POINT first = fitted.ToWindow(1, 1);
    const POINT last =
        fitted.ToWindow(GSaverWindow::kPreviewShownWidth - 2, GSaverWindow::kPreviewShownHeight - 2);
    EXPECT_EQ(pixel(first.x, first.y), picture);
    EXPECT_EQ(pixel(last.x, last.y), picture);
    // Across the middle row and column the picture runs exactly over its
    // fitted place, black beside it, and so fills the window one way.
    int left = -1, right = -1, top = -1, bottom = -1;
    // Records the first and the last column that isn't black. Both stay at -1 if nothing was
    // drawn, which the comparisons below then report.
    for (int x = 0; x < w; ++x) {
      if (pixel(x, h / 2) == black) continue;
      if (left < 0) left = x;
      right = x;
    }
    for (int y = 0; y < h; ++y) {
      if (pixel(w / 2, y) == black) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    EXPECT_NEAR(left, fitted.x, 1);
    EXPECT_NEAR(right, fitted.x + fitted.width - 1, 1);
    EXPECT_NEAR(top, fitted.y, 1);
    EXPECT_NEAR(bottom, fitted.y + fitted.height - 1, 1);
    // A full span measures w - 1 or h - 1 from its first to its last pixel, so this allows one
    // pixel of rounding. One direction is enough, because the other may have bands.
    EXPECT_TRUE(right - left >= w - 2 || bottom - top >= h - 2) << "the picture fills the window";
  }
  // Input does nothing in preview.
  SendMessageA(saver->GetHwnd(), WM_KEYDOWN, 'A', 0);
  // Eight positions, more than the six that would end a full-screen saver.
  for (int x = 1; x <= 8; ++x) SendMessageA(saver->GetHwnd(), WM_MOUSEMOVE, 0, At(x, 1));
  EXPECT_FALSE(QuitPosted());
  w32test::VanishForeignWindow(parent);
  EXPECT_TRUE(QuitPosted()) << "the parent's end ends the preview";
}

// Without the window it was given, a saver that would draw there ends at
// once with code 1, saying why on stderr and in its log, and shows no box:
// nobody could see it behind the window of the program that started it.
TEST_F(SaverWindowTest, PreviewWithoutAWindowToShowInCannotStart) {
  // 0x3039 and 12345 are the same number: the message gives both forms, so a user can match
  // either.
  const char* kText = "Cannot create window: there is no window 0x3039 (12345)";
  // The start ends the whole process, so EXPECT_EXIT runs it in a child and matches the child's
  // exit code and stderr. Nothing it does to memory reaches this process, but the log on disk
  // does, which is why it can be read afterwards.
  EXPECT_EXIT(Start("zembra /p 12345", 1), testing::ExitedWithCode(1),
              testing::HasSubstr(std::string("zembra: Error: ") + kText));
  EXPECT_EQ(LogErrors(), std::vector<std::string>{std::string("Error:</FONT></B> ") + kText});
}

TEST_F(SaverWindowTest, SceneInAGivenWindowSitsInItsMiddleAndLeavesItAlone) {
  struct Case {
    const char* name;
    const char* line;
    const char* xscreensaverWindow;
    int width, height;
  };
  // Both forms name the same window, as 0x4D is 77. One window is larger than the 800x600 scene
  // and the other smaller, so the offsets come out positive and negative.
  const Case cases[] = {
      {"an X screensaver's window", "zembra -root", "0x4D", 1024, 768},
      {"a settings panel's preview", "zembra -window-id 77", nullptr, 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w32test::ResetWindows();
    w32test::ResetModules();
    host::ResetQueues();
    window.reset();
    if (c.xscreensaverWindow != nullptr) setenv("XSCREENSAVER_WINDOW", c.xscreensaverWindow, 1);
    const HWND given = w32test::MakeForeignWindow(c.width, c.height, "Given");
    ASSERT_NE(given, nullptr);
    GSaverWindow::SetParentResolver([given](uint32_t n) { return n == 77 ? given : nullptr; });
    GSaverWindow* saver = Start(c.line);
    unsetenv("XSCREENSAVER_WINDOW");
    ASSERT_NE(saver, nullptr);
    ASSERT_NE(saver->GetHwnd(), nullptr);
    EXPECT_EQ(saver->GetMode(), kSaverFullScreen);
    ASSERT_NE(saver->GetGameApp(), nullptr) << "the scene runs";
    ASSERT_NE(saver->GetTopDialog(), nullptr);
    EXPECT_EQ(std::string(saver->GetTopDialog()->GetName().Narrow()), "Scene1");
    // The mode is full screen, yet the scene is a child in somebody else's window and must not
    // take over the display.
    EXPECT_FALSE(saver->IsFullScreen());
    // The 800x600 picture in the middle of the window, cut where it is smaller.
    RECT outer, scene;
    ASSERT_TRUE(GetWindowRect(given, &outer));
    ASSERT_TRUE(GetWindowRect(saver->GetHwnd(), &scene));
    // For 1024x768 the offsets are 112 and 84. For 300x200 they are -250 and -200, so the scene
    // reaches beyond the window and is cut on every side.
    EXPECT_EQ(scene.left - outer.left, (c.width - 800) / 2);
    EXPECT_EQ(scene.top - outer.top, (c.height - 600) / 2);
    EXPECT_EQ(scene.right - scene.left, 800);
    EXPECT_EQ(scene.bottom - scene.top, 600);
    int width = 0, height = 0;
    // The saver fits itself to the window: the owner's size and caption must be the same as
    // before.
    w32test::ForeignWindowSize(given, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(w32test::ForeignWindowCaption(given), "Given");
    // The desktop that made the window runs the screensaver.
    saver->SetupPasswordHook();
    EXPECT_TRUE(w32test::SystemParameterCalls().empty());
    for (int i = 0; i < 3; ++i) saver->OnUpdate(30);
    saver->ShowFirstFrame();
    EXPECT_FALSE(QuitPosted());
    // Only the large window shows the mark in these unscaled pixels. In the small one it would
    // start at x = -250 + 100 = -150, outside the window.
    if (c.width >= 800) {
      // These are the window's pixels before scaling, so positions are exact here; the pixels on
      // the screen are read separately below.
      const std::vector<uint8_t> pixels = w32test::ReadClientPixels(given);
      const auto pixel = [&](int x, int y) {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * c.width + x) * 3];
        return std::vector<int>{p[2], p[1], p[0]};
      };
      const int left = (c.width - 800) / 2, top = (c.height - 600) / 2;
      // The scene's mark of skin 1 (16x16 at 100,100 of the picture, its
      // colour 80,40,90 as the opaque sprite blends it).
      const std::vector<int> mark{79, 39, 89}, black{0, 0, 0};
      // With offsets 112 and 84 the mark covers x from 212 to 227 and y from 184 to 199. Its first
      // and last pixels are checked here, and the pixels just outside it next.
      EXPECT_EQ(pixel(left + 100, top + 100), mark);
      EXPECT_EQ(pixel(left + 115, top + 115), mark);
      EXPECT_EQ(pixel(left + 99, top + 100), black);
      EXPECT_EQ(pixel(left + 116, top + 115), black);
      // On the screen the scene fills the window, scaled with its aspect kept.
      int shownWidth = 0, shownHeight = 0;
      const std::vector<uint8_t> shown = w32test::ReadWindowPixels(given, &shownWidth, &shownHeight);
      ASSERT_EQ(shownWidth, c.width);
      ASSERT_EQ(shownHeight, c.height);
      const host::Viewport fitted = host::Viewport::Fit(c.width, c.height, 800, 600);
      // Two pixels inside the mark, which runs from 100 to 115, so that the blending of a scaled
      // edge can't change the colour.
      for (const POINT inMark : {fitted.ToWindow(102, 102), fitted.ToWindow(113, 113)}) {
        const uint8_t* p = &shown[(static_cast<size_t>(inMark.y) * c.width + inMark.x) * 3];
        EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), mark) << inMark.x << "," << inMark.y;
      }
    }
    // It ends with the window.
    w32test::VanishForeignWindow(given);
    EXPECT_TRUE(QuitPosted());
    // Checked once more after the end, because a saver that closes by itself would otherwise
    // report that it stopped.
    EXPECT_TRUE(w32test::SystemParameterCalls().empty());
  }
}

// The owner of the given window sizes it, smaller and larger: within a
// frame the scene stands in the middle of the new size again, and the
// window shows it scaled to fill it.
TEST_F(SaverWindowTest, SceneFollowsTheSizeOfTheWindowItWasGiven) {
  const HWND given = w32test::MakeForeignWindow(640, 400, "Given");
  ASSERT_NE(given, nullptr);
  GSaverWindow::SetParentResolver([given](uint32_t n) { return n == 77 ? given : nullptr; });
  GSaverWindow* saver = Start("zembra --root --window-id 77");
  ASSERT_NE(saver, nullptr);
  ASSERT_NE(saver->GetHwnd(), nullptr);
  const std::vector<int> mark{79, 39, 89};
  // The offsets go from -250,-100 over 0,0 to 100,-50, so the scene is cut both ways, fits
  // exactly, and then is cut in one direction only.
  for (const auto& [w, h] : {std::pair{300, 400}, std::pair{800, 600}, std::pair{1000, 500}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    w32test::ResizeForeignWindow(given, w, h);
    // A single update after the resize has to be enough for the scene to move.
    saver->OnUpdate(30);
    saver->ShowFirstFrame();
    EXPECT_FALSE(QuitPosted());
    RECT outer, scene;
    ASSERT_TRUE(GetWindowRect(given, &outer));
    ASSERT_TRUE(GetWindowRect(saver->GetHwnd(), &scene));
    EXPECT_EQ(scene.left - outer.left, (w - 800) / 2);
    EXPECT_EQ(scene.top - outer.top, (h - 600) / 2);
    int shownWidth = 0, shownHeight = 0;
    const std::vector<uint8_t> shown = w32test::ReadWindowPixels(given, &shownWidth, &shownHeight);
    ASSERT_EQ(shownWidth, w);
    ASSERT_EQ(shownHeight, h);
    const host::Viewport fitted = host::Viewport::Fit(w, h, 800, 600);
    // At 300x400 the scene shrinks to 0.375 and the mark to about 6 pixels across, so the points
    // keep three picture pixels away from its edges.
    for (const POINT inMark : {fitted.ToWindow(103, 103), fitted.ToWindow(112, 112)}) {
      const uint8_t* p = &shown[(static_cast<size_t>(inMark.y) * w + inMark.x) * 3];
      EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), mark) << inMark.x << "," << inMark.y;
    }
  }
}

// The reason names the window that was looked for, earned or not; the log
// says it once after its own "Error:".
TEST_F(SaverWindowTest, SceneWithoutTheWindowItWasGivenCannotStart) {
  struct Case {
    const char* name;
    const char* line;
    const char* xscreensaverWindow;
    const char* text;
  };
  // The texts tell a missing or unreadable id from a number that no window has; in the second case
  // they give it in both forms, such as 0x22B and 555. Without an id or a variable, "-root" means
  // the root window and gets a text of its own.
  const Case cases[] = {
      {"an id that names no window", "zembra -window-id 555", nullptr,
       "Cannot create window: there is no window 0x22B (555)"},
      {"no id", "zembra -window-id", nullptr,
       "Cannot create window: the window id is missing or not a number"},
      {"an id that is no number", "zembra --root --window-id=abc", nullptr,
       "Cannot create window: the window id is missing or not a number"},
      {"a variable that names no window", "zembra -root", "0x2B",
       "Cannot create window: there is no window 0x2B (43)"},
      {"no root window to draw on", "zembra -root", nullptr,
       "Cannot create window on the screen's root window"},
  };
  for (const bool earned : {true, false}) {
    // Only the earned flag changes; app_path stays as SetUp wrote it, so a missing game folder
    // can't be the reason for the failure.
    WriteKey(nullptr, earned ? "True" : "False");
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (earned ? ", earned" : ", not earned"));
      w32test::ResetWindows();
      w32test::ResetMessageBoxes();
      window.reset();
      if (c.xscreensaverWindow != nullptr) setenv("XSCREENSAVER_WINDOW", c.xscreensaverWindow, 1);
      // No number leads to a window, whatever the command line or the variable says.
      GSaverWindow::SetParentResolver([](uint32_t) { return nullptr; });
      // The children of all cases write to the same log, so the old one has to go or its errors
      // would be counted again. Removing a file that isn't there is no error.
      fs::remove(LogFile());
      EXPECT_EXIT(Start(c.line, 1), testing::ExitedWithCode(1),
                  testing::HasSubstr(std::string("zembra: Error: ") + c.text));
      unsetenv("XSCREENSAVER_WINDOW");
      EXPECT_EQ(LogErrors(), std::vector<std::string>{std::string("Error:</FONT></B> ") + c.text});
    }
  }
}

// Until the game has earned the saver, an X screensaver's window and its
// settings' preview stay black, without the game, for as long as their
// owner keeps them: a program that ended at once would be taken for a
// crashed one. The window goes, or the program is asked to end: it ends.
// So too when the game never ran: the registry has no key of it at all.
TEST_F(SaverWindowTest, AnUnearnedSaverKeepsTheGivenWindowBlackUntilItIsEnded) {
  struct Case {
    const char* name;
    const char* line;
    const char* xscreensaverWindow;
    bool byEndRequest;
  };
  // 0x4D and 77 are the same window for the resolver. The last case names it both by the variable
  // and by the switch.
  const Case cases[] = {
      {"the daemon's window, which goes", "zembra --root", "0x4D", false},
      {"the daemon's window, SIGTERM", "zembra -root", "77", true},
      {"the settings' preview", "zembra --root --window-id 0x4D", "0x4D", false},
  };
  for (const bool keyThere : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (keyThere ? ", not earned" : ", no key of the game"));
      // An empty registry hides the earned key that SetUp wrote. With keyThere the key exists but
      // says "False" and has no app_path; without it there is no key at all.
      const quorvel_test::TempFolder registry;
      setenv("QUORVEL_REGISTRY_DIR", (registry.path() / "r").c_str(), 1);
      if (keyThere) WriteKey(nullptr, "False");
      w32test::ResetWindows();
      w32test::ResetMessageBoxes();
      host::ResetQueues();
      window.reset();
      const HWND given = w32test::MakeForeignWindow(640, 400, "Given");
      ASSERT_NE(given, nullptr);
      GSaverWindow::SetParentResolver([given](uint32_t n) { return n == 77 ? given : nullptr; });
      setenv("XSCREENSAVER_WINDOW", c.xscreensaverWindow, 1);
      GSaverWindow* saver = Start(c.line);
      unsetenv("XSCREENSAVER_WINDOW");
      ASSERT_NE(saver, nullptr);
      ASSERT_NE(saver->GetHwnd(), nullptr) << "a window stands in the given one";
      EXPECT_TRUE(saver->IsBlack());
      EXPECT_EQ(saver->GetGameApp(), nullptr) << "the game is not started";
      EXPECT_TRUE(w32test::MessageBoxes().empty());
      // Several frames pass before the check, because the window must stay open and black over
      // time and not just at the start.
      for (int i = 0; i < 3; ++i) saver->OnUpdate(30);
      saver->ShowFirstFrame();
      EXPECT_FALSE(QuitPosted());
      int shownWidth = 0, shownHeight = 0;
      const std::vector<uint8_t> shown = w32test::ReadWindowPixels(given, &shownWidth, &shownHeight);
      ASSERT_EQ(shownWidth, 640);
      ASSERT_EQ(shownHeight, 400);
      // Every byte has to be zero, so a single coloured pixel anywhere in the window fails the
      // test.
      EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), static_cast<long>(shown.size())) << "all black";
      if (c.byEndRequest) {
        // Makes the request directly instead of raising a signal, which could end the test program
        // itself.
        host::RequestEnd(SIGTERM);
        const bool ended = QuitPosted();
        // The request is process-wide and would end the next case's saver too. The result is
        // stored first, so the reset happens before the expectation is evaluated.
        host::ResetEndRequest();
        EXPECT_TRUE(ended) << "an end request ends it";
      } else {
        w32test::VanishForeignWindow(given);
        EXPECT_TRUE(QuitPosted()) << "the window's end ends it";
      }
    }
  }
}

}  // namespace
