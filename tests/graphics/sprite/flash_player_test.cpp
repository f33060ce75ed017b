// The Flash player host: creation from the player file, movies and calls,
// the listeners and their shared reply, delivery from the main loop, the
// frame blended onto the back buffer, and destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/sprite/GFlashPlayer.h"
#include "graphics/surface/GDibSurface.h"
#include "graphics/surface/GImage.h"
#include "host/test/w32test.h"
#include "host/system/w32time.h"
#include "platform/flash/FlashInvoke.h"
#include "platform/window/GAppWindow.h"
#include "tests/BmpFile.h"
#include "tests/TempFolder.h"

namespace {

using quorvel_test::TempFolder;

class HostWindow : public GAppWindow {
 public:
  HostWindow() : GAppWindow(&GDibSurface::CreateBackBuffer) {}
  bool OnCreate() override { return true; }
  void OnUpdate(int) override { ++updates; }
  int updates = 0;
};

// Writes every call into a log shared by all listeners of a test.
class RecordingListener : public GFlashListener {
 public:
  RecordingListener(const char* name, std::vector<std::string>* log) : name_(name), log_(log) {}
  void OnUpdateRect(GRect r) override {
    Log("rect " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
        std::to_string(r.bottom));
  }
  void OnFlashCall(const char* request, char* reply) override {
    Log(std::string("call ") + request);
    if (onCall) onCall(reply);
  }
  void OnFSCommand(const char* command, const char* argument) override {
    Log(std::string("fscommand ") + command + " " + argument);
    if (onCommand) onCommand(command, argument);
  }
  void OnNotifyValueA(int32_t v) override { Log("a " + std::to_string(v)); }
  void OnNotifyValueB(int32_t v) override { Log("b " + std::to_string(v)); }
  void OnNotifyPair(int32_t p, int32_t q) override {
    Log("pair " + std::to_string(p) + "," + std::to_string(q));
  }

  std::function<void(char*)> onCall;
  std::function<void(const char*, const char*)> onCommand;

 private:
  void Log(const std::string& line) { log_->push_back(name_ + ": " + line); }
  std::string name_;
  // Not owned: the vector has to outlive the listener, which is why the fixture declares its log
  // before both listeners.
  std::vector<std::string>* log_;
};

class FlashPlayerTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetWindows();
    w32test::ResetFlash();
    host::ResetQueues();
    w32test::UseVirtualClock(1000);
    // Has to be in place before a player is created, as creation fails when the file is absent or
    // holds other content.
    folder.Write("flash8.ocx", std::string(kFlashPlayerMarker) + "\n");
    ASSERT_TRUE(window.Create("Quorvel", "Quorvel", 800, 600));
  }
  void TearDown() override {
    // The player goes first because its destructor still removes its listener and its control
    // window; the resets below take away what that works on.
    player.reset();
    w32test::ResetWindows();
    w32test::ResetFlash();
    host::ResetQueues();
    w32test::UseRealClock();
  }

  // A failed ASSERT here leaves only this helper, not the test that called it. The fixture's
  // window becomes the parent and `first` is the player's first listener.
  void CreatePlayer(int16_t width = 800, int16_t height = 600) {
    player = std::make_unique<GFlashPlayer>();
    ASSERT_TRUE(player->Create(&window, nullptr, &first, width, height));
  }
  // The movie is passed with its length and without counting the terminator, so the size alone
  // marks its end.
  bool LoadMovie(const std::string& movie) {
    return player->LoadMovieFromMemory(movie.data(), static_cast<uint32_t>(movie.size()), 0) != 0;
  }
  // Empties the message queue before each virtual millisecond, so messages are handled at the time
  // they fall due. What becomes due on the last step stays queued: Pump(20) dispatches at offsets
  // 0 to 19 and ends at offset 20.
  void Pump(uint32_t ms) {
    for (uint32_t i = 0; i < ms; ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      w32test::Advance(1);
    }
  }

  TempFolder folder;
  HostWindow window;
  std::vector<std::string> log;
  RecordingListener first{"first", &log};
  RecordingListener second{"second", &log};
  std::unique_ptr<GFlashPlayer> player;
};

TEST_F(FlashPlayerTest, CallFunctionSendsTheEscapedRequestAndTheMovieAnswers) {
  CreatePlayer();
  ASSERT_TRUE(LoadMovie(R"(<Movie>
      <Function name="doSay" result="&lt;string&gt;$1&lt;/string&gt;">
        <FSCommand command="doSay" argument="$1"/>
      </Function>
    </Movie>)"));
  // Holds every character that matters here: a bare <, a bare &, quotes, a trailing space and a
  // ready-made "&lt;". The last has to become "&amp;lt;", or the movie would read back "<" in
  // place of the four characters sent.
  const char* chat = "a<b & c&lt; \"q\" ";
  const FlashArgument argument = FlashArgument::Text(chat);
  char request[256];
  ASSERT_TRUE(FormatInvokeRequest(request, sizeof request, "doSay", &argument, 1));
  char reply[1024];
  // In and out: the buffer's capacity goes in, and the reply's length with its terminator comes
  // back. It is therefore set anew before the second call, which would otherwise offer only the
  // first reply's length.
  uint32_t size = sizeof reply;
  ASSERT_TRUE(player->CallFunction(request, reply, &size));
  EXPECT_STREQ(reply, "<string>a&lt;b &amp; c&amp;lt; &quot;q&quot; </string>");
  EXPECT_EQ(size, std::strlen(reply) + 1);
  const auto requests = w32test::FlashRequests();
  EXPECT_EQ(requests.back().kind, "call");
  EXPECT_EQ(
      requests.back().text,
      "<invoke name=\"doSay\" returntype=\"xml\"><arguments><string>a&lt;b &amp; c&amp;lt; &quot;q&quot; "
      "</string></arguments></invoke>");

  Pump(20);
  EXPECT_EQ(log, std::vector<std::string>{std::string("first: fscommand doSay ") + chat})
      << "the movie's parser gives back exactly the text sent";

  size = sizeof reply;
  // The same request without the escaping step: the "<" in "a<b" opens a tag that is never closed
  // properly, so the call has to fail.
  const std::string raw = std::string("<invoke name=\"doSay\" returntype=\"xml\"><arguments><string>") +
                          chat + "</string></arguments></invoke>";
  EXPECT_FALSE(player->CallFunction(raw.c_str(), reply, &size)) << "unescaped, the text breaks the request";
}

TEST_F(FlashPlayerTest, ListenersShareOneZeroedReplyInTheOrderAdded) {
  CreatePlayer();
  // The listener given to Create already holds position 0, so the second one gets 1. A null
  // listener is refused with -1.
  EXPECT_EQ(player->AddListener(&second), 1);
  EXPECT_EQ(player->AddListener(nullptr), -1);
  first.onCall = [](char* reply) {
    // Counts over the whole buffer rather than looking at its first byte. The check runs again for
    // the "again" call below, so text left from an earlier reply would be noticed.
    EXPECT_EQ(std::count(reply, reply + GFlashListener::kReplySize, '\0'), GFlashListener::kReplySize);
    std::strcpy(reply, "first");
  };
  // Appending works only because both listeners get the same buffer and `first`, which runs
  // before, has left a terminated text in it.
  second.onCall = [](char* reply) { std::strcat(reply, "+second"); };
  EXPECT_EQ(w32test::FlashInjectCall(player->GetControlWindow(), "<invoke name=\"ask\"/>"), "first+second");
  EXPECT_EQ(log, (std::vector<std::string>{"first: call <invoke name=\"ask\"/>",
                                           "second: call <invoke name=\"ask\"/>"}));

  // Overwrites every byte, the terminator included. The text that goes back is one character
  // shorter than the buffer, since the last byte is needed to end it.
  second.onCall = [](char* reply) { std::memset(reply, 'x', GFlashListener::kReplySize); };
  EXPECT_EQ(w32test::FlashInjectCall(player->GetControlWindow(), "again"),
            std::string(GFlashListener::kReplySize - 1, 'x'))
      << "a full buffer goes back cut to a terminated text";
}

TEST_F(FlashPlayerTest, NotificationsReachEveryListenerWithTheirFields) {
  CreatePlayer();
  player->AddListener(&second);
  HWND control = player->GetControlWindow();
  // Sets a bit above the low 32, so that high + 9 arrives as 9 only if the player narrows the
  // field to 32 bits.
  const LONG_PTR high = static_cast<LONG_PTR>(1) << 32;
  struct Case {
    UINT code;
    // Pointer-sized fields whose meaning depends on the code: numbers for the rectangle and the
    // values, text pointers for a command.
    LONG_PTR f1, f2, f3, f4;
    const char* expected;  // what each listener logs, empty for nothing
  };
  // Rectangle fields count as signed 16-bit numbers: 0x10005 gives 5, 0x20006 gives 6 and 0xFFFF
  // gives -1. Null command pointers reach the listener as empty texts, which leaves the two bare
  // spaces in the log line. An unknown code is accepted but reaches no listener.
  const Case cases[] = {
      {FPCN_UPDATERECT, 0x10005, 0x20006, 0xFFFF, 8, "rect 5,6,-1,8"},
      {FPCN_FSCOMMAND, reinterpret_cast<LONG_PTR>("PlayState"), reinterpret_cast<LONG_PTR>("finish"), 0, 0,
       "fscommand PlayState finish"},
      {FPCN_FSCOMMAND, 0, 0, 0, 0, "fscommand  "},
      {FPCN_VALUE_A, high + 9, 0, 0, 0, "a 9"},
      {FPCN_VALUE_B, -3, 0, 0, 0, "b -3"},
      {FPCN_PAIR, 4, high + 5, 0, 0, "pair 4,5"},
      {0x1234, 1, 2, 3, 4, ""},
  };
  for (const Case& c : cases) {
    log.clear();
    // Set again for each case, because an update rectangle clears it. Without this the cases after
    // the first could not show that their codes leave it alone.
    player->drawnVisible = 1;
    ASSERT_TRUE(w32test::FlashNotify(control, c.code, c.f1, c.f2, c.f3, c.f4));
    const std::vector<std::string> expected =
        *c.expected == '\0' ? std::vector<std::string>{}
                            : std::vector<std::string>{std::string("first: ") + c.expected,
                                                       std::string("second: ") + c.expected};
    EXPECT_EQ(log, expected) << std::hex << c.code;
    EXPECT_EQ(player->drawnVisible, c.code == FPCN_UPDATERECT ? 0 : 1) << std::hex << c.code;
  }
}

TEST_F(FlashPlayerTest, CreateFailsWithoutAUsablePlayerFileOrWindow) {
  struct Case {
    const char* what;
    const char* file;  // content of flash8.ocx, null for none
    bool windowFails;
    bool withWindow;
  };
  const Case cases[] = {
      {"no player file", nullptr, false, true},
      {"empty player file", "", false, true},
      {"not our player file", "MZ\x90 a real program", false, true},
      {"no control window", "ok", true, true},
      {"no application window", "ok", false, false},
  };
  for (const Case& c : cases) {
    w32test::ResetFlash();
    // SetUp has already written a good player file, so it is removed here; otherwise the case
    // without a file would find that one.
    std::remove("flash8.ocx");
    // "ok" in the table stands for the real marker; other contents are written as they are, the
    // empty one included.
    if (c.file != nullptr)
      folder.Write("flash8.ocx", std::strcmp(c.file, "ok") == 0 ? std::string(kFlashPlayerMarker) : c.file);
    w32test::SetWindowCreationFails(c.windowFails);
    // Lives for one case only, so each pass also runs the destructor of a player whose creation
    // failed.
    GFlashPlayer failed;
    EXPECT_FALSE(failed.Create(c.withWindow ? &window : nullptr, nullptr, &first, 800, 600)) << c.what;
    w32test::SetWindowCreationFails(false);
    EXPECT_EQ(failed.GetControlWindow(), nullptr) << c.what;
    const std::string movie = "<Movie/>";
    char reply[16];
    uint32_t size = sizeof reply;
    // After a failed Create the object stays usable in the sense that loading, playing and calling
    // return failure.
    EXPECT_EQ(failed.LoadMovieFromMemory(movie.data(), static_cast<uint32_t>(movie.size()), 0), 0) << c.what;
    EXPECT_FALSE(failed.LoadMovie("movie.xml", 1)) << c.what;
    EXPECT_FALSE(failed.Play()) << c.what;
    EXPECT_FALSE(failed.CallFunction("<invoke name=\"f\"/>", reply, &size)) << c.what;
  }
}

TEST_F(FlashPlayerTest, MoviesThatCannotBeLoadedOrPlayedFail) {
  CreatePlayer();
  EXPECT_FALSE(player->Play()) << "nothing loaded";
  // A frame that states a duration of 0 is refused, while the frame below that leaves the duration
  // out loads.
  EXPECT_FALSE(LoadMovie("<Movie><Frame ms=\"0\"/></Movie>"));
  EXPECT_FALSE(LoadMovie("not a movie"));
  EXPECT_FALSE(player->LoadMovie("800x600/none.swf", 1));
  folder.Write("800x600/intro.swf", "<Movie><Frame/></Movie>");
  // The file was written with a forward slash and is asked for with a backslash; both have to name
  // the same movie. The load also shows that the failed ones before it left the player usable.
  EXPECT_TRUE(player->LoadMovie("800x600\\intro.swf", 1));
  EXPECT_TRUE(player->Play());
}

TEST_F(FlashPlayerTest, FSCommandsArriveOnTheMainThreadWhileTheLoopPumpsAndTheSpriteIsHidden) {
  CreatePlayer();
  ASSERT_TRUE(LoadMovie(R"(<Movie>
      <Frame ms="60"><FSCommand command="PlayState" argument="play"/></Frame>
      <Frame ms="60"/>
      <Frame><FSCommand command="PlayState" argument="finish"/></Frame>
    </Movie>)"));
  std::vector<int> updatesAt;
  std::vector<bool> onMainThread;
  const std::thread::id mainThread = std::this_thread::get_id();
  first.onCommand = [&](const char*, const char* argument) {
    // Samples the window's update count at each command, so that a higher second value proves the
    // main loop went on updating between them.
    updatesAt.push_back(window.updates);
    onMainThread.push_back(std::this_thread::get_id() == mainThread);
    // The last command ends the main loop; without it RunMainLoop below would have no quit message
    // to return on.
    if (std::strcmp(argument, "finish") == 0) PostQuitMessage(0);
  };
  ASSERT_TRUE(player->Play());
  // Play itself delivers nothing: even the first frame's rectangle and command wait until the loop
  // runs.
  EXPECT_TRUE(log.empty());
  const DWORD start = GetTickCount();
  window.RunMainLoop();
  // Each frame reports its rectangle before its command. The silent middle frame leaves a
  // rectangle alone, and the two 60 ms frames before the last add up to the 120 ms checked below.
  EXPECT_EQ(log, (std::vector<std::string>{"first: rect 0,0,800,600", "first: fscommand PlayState play",
                                           "first: rect 0,0,800,600", "first: rect 0,0,800,600",
                                           "first: fscommand PlayState finish"}));
  EXPECT_EQ(onMainThread, (std::vector<bool>{true, true}));
  ASSERT_EQ(updatesAt.size(), 2u);
  EXPECT_GT(updatesAt[1], updatesAt[0]) << "frames ran between the two commands";
  EXPECT_GE(GetTickCount() - start, 120u);
  EXPECT_EQ(player->visible, 0);
}

// A 4x2 movie frame whose pixels tell their column: blue 10, 20, 30, 40.
class FlashDrawTest : public FlashPlayerTest {
 protected:
  void SetUp() override {
    FlashPlayerTest::SetUp();
    // Blue tells the column and green the row, so a pixel in the target shows which frame pixel it
    // came from.
    folder.Write("cols.bmp", quorvel_test::MakeBmp(4, 2, [](int x, int y) {
                   return quorvel_test::Bgr{static_cast<uint8_t>(10 * (x + 1)), static_cast<uint8_t>(y), 0};
                 }));
    CreatePlayer(4, 2);
    target.reset(GImage::Create(8, 4, 0, dmOpaque, nullptr, nullptr));
    ASSERT_NE(target, nullptr);
  }
  // Update has to follow SetPosition, since it is what carries the new position into the screen
  // rectangle.
  void Place(int x, int y) {
    player->SetPosition(GFixed::FromInt(x), GFixed::FromInt(y));
    player->Update();
  }
  // Pixels take three bytes, blue first, then green at +1 and red at +2; rows are stepped by the
  // pitch, not by the width.
  int Blue(int x, int y) { return target->GetPixels()[y * target->GetPitch() + x * 3]; }
  std::string Row(int y) {
    std::string out;
    for (int x = 0; x < target->width; ++x) out += std::to_string(Blue(x, y)) + " ";
    return out;
  }

  std::unique_ptr<GImage> target;
};

TEST_F(FlashDrawTest, FramePixelsBlendByTheirAlpha) {
  struct Case {
    const char* frame;
    int targetValue;
    int expected;
  };
  // The result is colour + ((target - colour) * (255 - alpha) >> 8), with a shift that rounds
  // down. In the first case -25400 >> 8 is -100, not -99, which gives 100. In the second, 55 * 127
  // >> 8 is 27, which gives 227.
  const Case cases[] = {
      {R"(<Frame colour="#C8C8C8" alpha="128"/>)", 0, 100},  // 200 + ((0 - 200) * 127 >> 8)
      {R"(<Frame colour="#C8C8C8" alpha="128"/>)", 255, 227},
      {R"(<Frame colour="#C8C8C8" alpha="255"/>)", 17, 200},
      {R"(<Frame colour="#C8C8C8" alpha="0"/>)", 17, 17},
      {R"(<Frame colour="#000000" alpha="1"/>)", 255, 253},  // 0 + (255 * 254 >> 8)
  };
  Place(2, 1);
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadMovie(std::string("<Movie>") + c.frame + "</Movie>")) << c.frame;
    // Draw blends with what is already there, so the target is refilled before each case.
    std::memset(target->GetPixels(), c.targetValue, GImage::ColourBlockSize(8, 4));
    player->Draw(target.get(), nullptr);
    EXPECT_EQ(Blue(2, 1), c.expected) << c.frame;
    // The frame covers columns 2 to 5 from row 1 on. The colours are grey, so red has to match the
    // value expected for blue.
    EXPECT_EQ(target->GetPixels()[1 * target->GetPitch() + 5 * 3 + 2], c.expected) << "red, last column";
    EXPECT_EQ(Blue(1, 1), c.targetValue) << "outside the host";
    EXPECT_EQ(Blue(6, 1), c.targetValue) << "outside the host";
  }
}

TEST_F(FlashDrawTest, ClipAndTargetEdgesPickTheMatchingFrameColumns) {
  ASSERT_TRUE(LoadMovie(R"(<Movie><Frame alpha="0" picture="cols.bmp"/></Movie>)"));
  const std::string none = "0 0 0 0 0 0 0 0 /";
  struct Case {
    int x, y;
    bool clipped;
    GRect clip;
    std::string rows;  // blue of every target pixel, row by row
  };
  // Clip edges are inclusive: clip columns 4 to 7 over a frame at 2 keep frame columns 2 and 3,
  // the values 30 and 40, and a clip from row 2 to row 2 still shows one row. At x = -2 the first
  // two frame columns are cut off, and at y = -1 only the second frame row is left. At -5 and 8
  // the frame lies just outside the target.
  const Case cases[] = {
      {2, 1, false, GRect(), none + "0 0 10 20 30 40 0 0 /0 0 10 20 30 40 0 0 /" + none},
      {2, 1, true, GRect(4, 0, 7, 3), none + "0 0 0 0 30 40 0 0 /0 0 0 0 30 40 0 0 /" + none},
      {2, 1, true, GRect(0, 2, 7, 2), none + none + "0 0 10 20 30 40 0 0 /" + none},
      {2, 1, true, GRect(0, 5, 7, 6), none + none + none + none},
      {-2, 0, false, GRect(), "30 40 0 0 0 0 0 0 /30 40 0 0 0 0 0 0 /" + none + none},
      {6, -1, false, GRect(), "0 0 0 0 0 0 10 20 /" + none + none + none},
      {-5, 0, false, GRect(), none + none + none + none},
      {8, 0, false, GRect(), none + none + none + none},
      {9, 0, false, GRect(), none + none + none + none},
  };
  for (const Case& c : cases) {
    std::memset(target->GetPixels(), 0, GImage::ColourBlockSize(8, 4));
    Place(c.x, c.y);
    player->Draw(target.get(), c.clipped ? &c.clip : nullptr);
    EXPECT_EQ(Row(0) + "/" + Row(1) + "/" + Row(2) + "/" + Row(3) + "/", c.rows) << c.x << "," << c.y;
  }
  // Blue is the same in both frame rows, so the order of rows needs this separate look at green.
  Place(0, 2);
  std::memset(target->GetPixels(), 0, GImage::ColourBlockSize(8, 4));
  player->Draw(target.get(), nullptr);
  EXPECT_EQ(target->GetPixels()[2 * target->GetPitch() + 1], 0) << "green of the frame's first row";
  EXPECT_EQ(target->GetPixels()[3 * target->GetPitch() + 1], 1) << "green of the frame's second row";
}

TEST_F(FlashDrawTest, UpdatePlacesTheScreenRectangleFromTheIntegerPosition) {
  // Positions carry 8 fraction bits and round down: 10.5 becomes 10 and -2.75 becomes -3. Right
  // and bottom are the position plus the full size, 10 + 4 and -3 + 2.
  player->SetPosition(GFixed::FromRaw(10 * 256 + 128), GFixed::FromRaw(-3 * 256 + 64));
  player->Update();
  EXPECT_EQ(player->screenRect, GRect(10, -3, 14, -1));
}

TEST_F(FlashPlayerTest, DestroyingThePlayerRemovesItsListenerAndControl) {
  CreatePlayer();
  ASSERT_TRUE(
      LoadMovie(R"(<Movie><Function name="later" delayMs="30"><FSCommand command="x"/></Function></Movie>)"));
  char reply[64];
  uint32_t size = sizeof reply;
  ASSERT_TRUE(player->CallFunction("<invoke name=\"later\"/>", reply, &size));
  // Kept aside because the player is gone when the handle is tested below.
  HWND control = player->GetControlWindow();
  player.reset();
  EXPECT_FALSE(IsWindow(control));
  EXPECT_FALSE(w32test::FlashNotify(control, FPCN_VALUE_A, 1));
  // Runs well past the 30 ms delay of the movie's answer, so an answer still on its way would have
  // shown up in the log.
  Pump(100);
  EXPECT_TRUE(log.empty()) << "the pending answer reached nobody";
  const auto requests = w32test::FlashRequests();
  EXPECT_EQ(requests.back().kind, "listener");
  EXPECT_EQ(requests.back().text, "removed");

  CreatePlayer();
  control = player->GetControlWindow();
  // Reverses the usual order: the parent dies first, so the player's destructor meets a control
  // handle that is no longer a window.
  DestroyWindow(window.GetHwnd());  // the control goes with its parent
  EXPECT_FALSE(IsWindow(control));
  player.reset();
  EXPECT_FALSE(w32test::FlashRequests().back().ok) << "a control already gone is left alone";
}

}  // namespace
