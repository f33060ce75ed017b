// The Flash control stand-in: the player file check, the movie format, invoke
// requests, the timeline and answers delivered by the message loop, layers,
// frames drawn into the DIB, and the request log.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/test/w32test.h"
#include "host/files/w32filemap.h"
#include "host/flash/w32flash.h"
#include "host/flash/w32flash_movie.h"
#include "host/draw/w32gdi.h"
#include "host/system/w32time.h"
#include "tests/BmpFile.h"
#include "tests/TempFolder.h"

namespace {

using quorvel_test::TempFolder;

TEST(FlashPlayerFile, OnlyTheMarkerFileRegistersTheControlClass) {
  const std::string marker = kFlashPlayerMarker;
  // The first line must be the marker and nothing else, ended by LF, by CR LF or by the end of the
  // data. A CR with no LF after it does not count as a line end.
  struct Case {
    std::string bytes;
    bool accepted;
  };
  const Case cases[] = {
      {marker, true},
      {marker + "\n", true},
      {marker + "\r\nanything after the first line\n", true},
      {"QUORVEL-FPC-STANDIN 2\n", false},
      {marker + " trailing\n", false},
      {marker + "\r", false},
      {marker.substr(0, marker.size() - 1), false},
      {"MZ\x90\x00\x03", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Clears the class that an accepted case registered; otherwise the window of a later, refused
    // case could still be created.
    w32test::ResetWindows();
    EXPECT_EQ(RegisterFlashWindowClassEx(c.bytes.data(), static_cast<DWORD>(c.bytes.size())) != FALSE,
              c.accepted)
        << c.bytes;
    // Despite the variable's name this is the control itself, created only to find out whether its
    // class exists.
    HWND parent =
        CreateWindowExA(0, "FlashPlayerControl", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(parent != nullptr, c.accepted) << "the class exists only after a good file";
  }
  EXPECT_NE(RegisterFlashWindowClassEx(marker.data(), static_cast<DWORD>(marker.size())), FALSE)
      << "registering again succeeds";
  w32test::ResetWindows();
}

TEST(FlashMovieFormat, ReadsFramesFunctionsAndDefaults) {
  const std::string text = R"(<Movie loop="1" frameMs="40">
    <Frame ms="250" colour="#102030" alpha="128" picture="a.bmp" x="-5" y="7">
      <FSCommand command="PlayState" argument="play"/>
      <Call request="&lt;invoke name=&quot;q&quot;/&gt;"/>
    </Frame>
    <Frame><FSCommand command="only"/></Frame>
    <Function name="doGame" delayMs="300" result="&lt;string&gt;$1&lt;/string&gt;">
      <FSCommand command="doGame" argument="noGame"/>
    </Function>
    <Function name="quitChat"/>
  </Movie>)";
  host::FlashMovie movie;
  std::string error;
  ASSERT_TRUE(host::ParseFlashMovie(text.data(), text.size(), &movie, &error)) << error;
  EXPECT_TRUE(movie.loop);
  ASSERT_EQ(movie.frames.size(), 2u);
  const host::FlashFrame& first = movie.frames[0];
  EXPECT_EQ(first.durationMs, 250u);
  // Alpha is the top byte: 128 is 0x80, followed by 10 20 30 from the colour text.
  EXPECT_EQ(first.colour, 0x80102030u);
  EXPECT_EQ(first.picture, "a.bmp");
  EXPECT_EQ(first.x, -5);
  EXPECT_EQ(first.y, 7);
  ASSERT_EQ(first.actions.size(), 2u);
  EXPECT_EQ(first.actions[0].command, "PlayState");
  EXPECT_EQ(first.actions[0].argument, "play");
  EXPECT_EQ(first.actions[1].kind, host::FlashAction::kCall);
  // The entities are decoded once, so the request is itself XML, ready to be handed to the
  // listener.
  EXPECT_EQ(first.actions[1].request, "<invoke name=\"q\"/>");
  const host::FlashFrame& second = movie.frames[1];
  EXPECT_EQ(second.durationMs, 40u) << "the movie's frame duration";
  EXPECT_EQ(second.colour, 0xFF000000u) << "opaque black";
  EXPECT_EQ(second.actions[0].argument, "");
  ASSERT_NE(movie.FindFunction("doGame"), nullptr);
  EXPECT_EQ(movie.FindFunction("doGame")->delayMs, 300u);
  EXPECT_EQ(movie.FindFunction("doGame")->result, "<string>$1</string>");
  // A function without a result attribute still has a reply to give.
  EXPECT_EQ(movie.FindFunction("quitChat")->result, "<undefined/>");
  EXPECT_EQ(movie.FindFunction("getTop10"), nullptr);
}

TEST(FlashMovieFormat, RefusesWhatIsNotAMovie) {
  std::string nested = "<Movie>";
  // Forty levels of Frame, none of them closed. The parser has to come back with an error however
  // deep the input goes.
  for (int i = 0; i < 40; ++i) nested += "<Frame>";
  // Nearly every case has a single defect: an unknown element or attribute, a number out of range
  // or with stray characters, a missing or repeated name, or an action where it does not belong.
  // The length 11 counts the 8 bytes of "<Movie/>", the null and "<x", so a parser that stopped at
  // the null would wrongly accept that text.
  const std::string cases[] = {
      "",
      "<Movie>",
      "<Film/>",
      "<Movie><Picture/></Movie>",
      "<Movie speed=\"2\"/>",
      "<Movie><Frame ms=\"0\"/></Movie>",
      "<Movie><Frame ms=\"600001\"/></Movie>",
      "<Movie><Frame ms=\"12x\"/></Movie>",
      "<Movie><Frame ms=\" 12\"/></Movie>",
      "<Movie><Frame alpha=\"256\"/></Movie>",
      "<Movie><Frame colour=\"red\"/></Movie>",
      "<Movie><Frame colour=\"#12345\"/></Movie>",
      "<Movie><Frame x=\"40000\"/></Movie>",
      "<Movie loop=\"2\"/>",
      "<Movie>text</Movie>",
      "<Movie><Frame><FSCommand command=\"a\" extra=\"b\"/></Frame></Movie>",
      "<Movie><Frame><Call/></Frame></Movie>",
      "<Movie><Function/></Movie>",
      "<Movie><Function name=\"f\"><Call request=\"x\"/></Function></Movie>",
      "<Movie><Function name=\"f\"/><Function name=\"f\"/></Movie>",
      "<Movie><Frame><FSCommand><FSCommand/></FSCommand></Frame></Movie>",
      std::string("<Movie/>\0<x", 11),
      nested,
  };
  for (const std::string& text : cases) {
    // A fresh movie and error for each case, so that a message left by an earlier one cannot
    // satisfy the second check.
    host::FlashMovie movie;
    std::string error;
    EXPECT_FALSE(host::ParseFlashMovie(text.data(), text.size(), &movie, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(FlashInvokeRequest, ArgumentsComeBackExactlyAndTheParserSettingIsKept) {
  host::FlashInvoke invoke;
  ASSERT_TRUE(host::ParseFlashInvoke(
      "<invoke name=\"doSay\" returntype=\"xml\"><arguments><string>  a &lt;b&gt;  &amp; \"c\" </string>"
      "<number>12</number><string></string><true/><null/></arguments></invoke>",
      &invoke));
  EXPECT_EQ(invoke.name, "doSay");
  // Spaces at the ends and double spaces inside must survive, and entities are decoded. An element
  // without text still takes a place: the empty string and null both give "", while true gives its
  // own name.
  EXPECT_EQ(invoke.arguments, (std::vector<std::string>{"  a <b>  & \"c\" ", "12", "", "true", ""}));
  // TinyXML keeps this setting in a static member shared by the whole program, and its default
  // squeezes runs of spaces. The arguments above kept theirs, so the parser must work around the
  // setting without leaving it changed.
  EXPECT_TRUE(TiXmlBase::IsWhiteSpaceCondensed()) << "the rest of the program parses with the default";

  const char* refused[] = {
      "<invoke returntype=\"xml\"/>",
      "<invoke name=\"\"/>",
      "<call name=\"f\"/>",
      "<invoke name=\"f\"><arguments><object/></arguments></invoke>",
      "<invoke name=\"f\"><arguments><string><b/></string></arguments></invoke>",
      "<invoke name=\"f\"><extra/></invoke>",
      "<invoke name=\"f\"><arguments><string>a < b</string></arguments></invoke>",
      nullptr,
  };
  for (const char* request : refused) EXPECT_FALSE(host::ParseFlashInvoke(request, &invoke)) << request;
}

TEST(FlashInvokeRequest, ArgumentsTakeTheirPlaces) {
  const std::vector<std::string> args = {"one", "<&>", "three"};
  struct Case {
    const char* pattern;
    bool escape;
    const char* expected;
  };
  // A place is a dollar sign and one digit from 1 to 9, so "$11" is argument 1 followed by a plain
  // "1". Places past the last argument vanish, "$$" gives one dollar sign, and any other dollar
  // sign stays as it is. Escaping applies to the inserted arguments, as the two "[$2]" cases show.
  const Case cases[] = {
      {"$1,$3", false, "one,three"},
      {"[$2]", false, "[<&>]"},
      {"[$2]", true, "[&lt;&amp;&gt;]"},
      {"$4$9|", false, "|"},
      {"$$1 costs $", false, "$1 costs $"},
      {"$0 $a $", false, "$0 $a $"},
      {"$11", false, "one1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::SubstituteArguments(c.pattern, args, c.escape), c.expected) << c.pattern;
}

// A control made the way the Flash host makes it, with a listener that
// records every notification.
class FlashControlTest : public testing::Test {
 protected:
  // One notification, copied while the callback runs. The two texts are the command and its
  // argument for an FSCommand; for a call, first is the request, and for an update it is width and
  // height as "4x2". The time is read from the virtual clock.
  struct Seen {
    UINT code;
    std::string first;
    std::string second;
    uint32_t atMs;
  };

  void SetUp() override {
    w32test::ResetWindows();
    w32test::ResetFlash();
    host::ResetQueues();
    // Time now moves only when a test advances it, so delays can be checked to the millisecond.
    w32test::UseVirtualClock(5000);
    const std::string marker = kFlashPlayerMarker;
    ASSERT_TRUE(RegisterFlashWindowClassEx(marker.data(), static_cast<DWORD>(marker.size())));
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Parent";
    ASSERT_NE(RegisterClassExA(&wc), 0);
    parent = CreateWindowExA(0, "Parent", "", 0, 0, 0, 64, 32, nullptr, nullptr, nullptr, nullptr);
    // The tests rely on this size of 4 by 2: it comes back in the update notifications and as the
    // size of the frame bitmap.
    control = CreateWindowExA(0, "FlashPlayerControl", "", WS_CHILD | 0x1, 0, 0, 4, 2, parent, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(control, nullptr);
    // The fixture travels as the listener's parameter, because Record is static and has no other
    // way to reach seen.
    ASSERT_TRUE(FPCSetEventListener(control, &Record, reinterpret_cast<LPARAM>(this)));
  }
  void TearDown() override {
    w32test::ResetWindows();
    w32test::ResetFlash();
    host::ResetQueues();
    // The clock belongs to the whole process, so it has to be put back for the tests that follow.
    w32test::UseRealClock();
  }

  static void Record(HWND, LPARAM self, NMHDR* header) {
    auto* test = reinterpret_cast<FlashControlTest*>(self);
    const auto* n = reinterpret_cast<const FPCNotification*>(header);
    // For the text notifications the fields f1 and f2 hold pointers to strings, while f3 and f4 of
    // an update are plain numbers.
    auto text = [](LONG_PTR f) { return std::string(reinterpret_cast<const char*>(f)); };
    Seen seen{header->code, "", "", GetTickCount()};
    if (header->code == FPCN_FSCOMMAND) seen = Seen{header->code, text(n->f1), text(n->f2), GetTickCount()};
    if (header->code == FPCN_FLASHCALL) {
      seen.first = text(n->f1);
      // The return value is set while the control is still waiting inside the notification. The
      // timeline test finds it again in the request log.
      FPCSetReturnValueA(header->hwndFrom, "answered");
    }
    if (header->code == FPCN_UPDATERECT) seen.first = std::to_string(n->f3) + "x" + std::to_string(n->f4);
    test->seen.push_back(seen);
  }

  // Lets virtual time pass in 1 ms steps, dispatching messages as the main
  // loop does.
  void Run(uint32_t ms) {
    // Messages are drained before the clock moves, so Run(ms) handles the moments from now up to
    // now + ms - 1. Something due in exactly 400 ms is not reached by Run(400), but it is by
    // Run(399) followed by Run(2).
    for (uint32_t i = 0; i < ms; ++i) {
      MSG msg;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
      w32test::Advance(1);
    }
  }

  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    // The space is added even when the argument is empty, hence expected texts such as "preloader
    // " with a space at the end.
    for (const Seen& s : seen)
      if (s.code == FPCN_FSCOMMAND) out.push_back(s.first + " " + s.second);
    return out;
  }

  bool Load(int layer, const std::string& movie) {
    return FPCLoadMovieFromMemory(control, layer, movie.data(), static_cast<DWORD>(movie.size())) != FALSE;
  }
  LONG_PTR Play() {
    // The -7 stays if nothing fills in the result, so a 0 from Play means that the control really
    // handled the message.
    FPCPlayRecord record{-7};
    SendMessageA(control, FPCM_PLAY, 0, reinterpret_cast<LPARAM>(&record));
    return record.result;
  }
  HRESULT Call(const char* request, std::string* reply, DWORD size = 1024) {
    std::vector<char> buffer(size + 1, '#');
    // On entry used is the room in the buffer, and after the call it is the size the control
    // reports. When the call fails, reply carries that number as text, which lets a test read how
    // much room was needed.
    DWORD used = size;
    HRESULT result = FPCCallFunctionA(control, request, buffer.data(), &used);
    *reply = SUCCEEDED(result) ? std::string(buffer.data()) : std::to_string(used);
    return result;
  }

  HWND parent = nullptr;
  HWND control = nullptr;
  std::vector<Seen> seen;
};

TEST_F(FlashControlTest, TimelineSendsItsFramesInOrderFromTheMessageLoop) {
  ASSERT_TRUE(Load(0, R"(<Movie>
      <Frame ms="50"><FSCommand command="PlayState" argument="play"/></Frame>
      <Frame ms="30"><FSCommand command="PlaySound" argument="3"/><Call request="ask"/></Frame>
      <Frame ms="20"><FSCommand command="PlayState" argument="finish"/></Frame>
    </Movie>)"));
  Run(200);
  EXPECT_TRUE(seen.empty()) << "nothing plays before Play";
  ASSERT_EQ(Play(), 0);
  EXPECT_TRUE(seen.empty()) << "frames are sent from the message loop, not from Play";
  Run(300);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"PlayState play", "PlaySound 3", "PlayState finish"}));
  std::vector<uint32_t> frameTimes;
  for (const Seen& s : seen)
    if (s.code == FPCN_UPDATERECT) frameTimes.push_back(s.atMs);
  // The updates come at the start, 50 ms later and 30 ms after that. The remaining run is far
  // longer than the last frame's 20 ms, so a timeline that started over would add a fourth.
  ASSERT_EQ(frameTimes.size(), 3u) << "the last frame stays: no loop";
  EXPECT_EQ(frameTimes[1] - frameTimes[0], 50u);
  EXPECT_EQ(frameTimes[2] - frameTimes[1], 30u);
  // An update is the very first thing recorded, so a frame announces its picture before it sends
  // its commands.
  EXPECT_EQ(seen.front().first, "4x2") << "the control's rectangle";
  const auto log = w32test::FlashRequests();
  ASSERT_FALSE(log.empty());
  // The third frame's command comes after the answered call, yet the answer is still the last
  // entry: commands are not logged.
  EXPECT_EQ(log.back().kind, "return");
  EXPECT_EQ(log.back().text, "answered");
}

TEST_F(FlashControlTest, LoopingTimelineAfterALongStallCatchesUpABoundedNumberOfFrames) {
  ASSERT_TRUE(Load(0, R"(<Movie loop="1"><Frame ms="1"><FSCommand command="tick"/></Frame></Movie>)"));
  ASSERT_EQ(Play(), 0);
  Run(20);
  seen.clear();
  // The clock jumps a million milliseconds with no message handled, which leaves a million 1 ms
  // frames overdue. The single step after it must send more than one of them but fewer than 1000.
  w32test::Advance(1000000);
  Run(1);
  EXPECT_GT(Commands().size(), 1u);
  EXPECT_LT(Commands().size(), 1000u);
  seen.clear();
  // Ten milliseconds give about ten ticks again, so the rest of the backlog is dropped and not
  // spread over later steps.
  Run(10);
  EXPECT_GE(Commands().size(), 9u) << "and then goes on in time";
  EXPECT_LE(Commands().size(), 11u);
}

TEST_F(FlashControlTest, FunctionRepliesAtOnceAndAnswersAfterItsDelay) {
  ASSERT_TRUE(Load(0, R"(<Movie>
      <Function name="doGame" delayMs="400" result="&lt;string&gt;$2:$1&lt;/string&gt;">
        <FSCommand command="ConnectionError"/>
        <FSCommand command="echo" argument="$1|$2"/>
      </Function>
      <Function name="doSay"><FSCommand command="doSay" argument="$1"/></Function>
    </Movie>)"));
  std::string reply;
  const char* request =
      "<invoke name=\"doGame\" returntype=\"xml\"><arguments><string>3</string><string>a&lt;&amp;</string>"
      "</arguments></invoke>";
  ASSERT_EQ(Call(request, &reply), S_OK);
  // $2 and $1 swap the arguments, so "3" and "a<&" give "a<&:3" before escaping. The echo command
  // further down gets the same text unescaped, because its argument is plain text and not XML.
  EXPECT_EQ(reply, "<string>a&lt;&amp;:3</string>") << "the reply is XML: its arguments escaped";
  Run(399);
  EXPECT_TRUE(Commands().empty());
  // Covers 399 and 400 ms after the call, and the answer is due at 400.
  Run(2);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"ConnectionError ", "echo 3|a<&"}));

  ASSERT_EQ(Call("<invoke name=\"doSay\"><arguments><string>hi, you </string></arguments></invoke>", &reply),
            S_OK);
  EXPECT_EQ(reply, "<undefined/>");
  EXPECT_EQ(Commands().size(), 2u) << "even an answer without delay comes from the message loop";
  Run(11);
  EXPECT_EQ(Commands().back(), "doSay hi, you ");

  const auto log = w32test::FlashRequests();
  ASSERT_GE(log.size(), 2u);
  // Each call adds one entry, so the doSay call is last and doGame is the one before it.
  EXPECT_EQ(log[log.size() - 2].kind, "call");
  EXPECT_EQ(log[log.size() - 2].text, request) << "the log holds the exact request";
}

TEST_F(FlashControlTest, CallsThatCannotBeAnsweredFail) {
  ASSERT_TRUE(Load(0, R"(<Movie><Function name="f" result="0123456789"/></Movie>)"));
  std::string reply;
  EXPECT_EQ(Call("<invoke name=\"g\"/>", &reply), E_FAIL) << "no such function";
  EXPECT_EQ(Call("<invoke name=\"f\"><arguments><string>a<b</string></arguments></invoke>", &reply), E_FAIL)
      << "an unescaped text is not a request";
  // The reply has 10 characters and a terminating null. With room for 10 the call fails and
  // reports 11; with exactly 11 it succeeds.
  EXPECT_EQ(Call("<invoke name=\"f\"/>", &reply, 10), E_FAIL) << "the reply needs 11 bytes";
  EXPECT_EQ(reply, "11");
  EXPECT_EQ(Call("<invoke name=\"f\"/>", &reply, 11), S_OK);
  EXPECT_EQ(reply, "0123456789");
  DWORD size = 1024;
  char buffer[1024];
  EXPECT_EQ(FPCCallFunctionA(parent, "<invoke name=\"f\"/>", buffer, &size), E_FAIL) << "not a control";
  int failed = 0;
  // The four are the unknown function, the malformed request, the short buffer and the window that
  // is no control. Even the last one is logged.
  for (const auto& r : w32test::FlashRequests()) failed += r.kind == "call" && !r.ok;
  EXPECT_EQ(failed, 4);
}

TEST_F(FlashControlTest, UpperLayerReplacesOnlyItsOwnMovie) {
  ASSERT_TRUE(Load(0, R"(<Movie><Function name="getCountPlayers"/></Movie>)"));
  ASSERT_TRUE(Load(1, R"(<Movie><Frame><FSCommand command="intro"/></Frame></Movie>)"));
  ASSERT_TRUE(Load(1, R"(<Movie><Frame><FSCommand command="preloader"/></Frame></Movie>)"));
  // Neither refused load may disturb what is already there: "preloader" still plays on layer 1
  // afterwards, and "intro", which it replaced, is never sent.
  EXPECT_FALSE(Load(1, "<Movie><Frame ms=\"-1\"/></Movie>"));
  EXPECT_FALSE(Load(-1, "<Movie/>"));
  ASSERT_EQ(Play(), 0);
  Run(20);
  EXPECT_EQ(Commands(), std::vector<std::string>{"preloader "});
  std::string reply;
  EXPECT_EQ(Call("<invoke name=\"getCountPlayers\"/>", &reply), S_OK) << "layer 0 still answers";
}

TEST_F(FlashControlTest, ListenerThatDestroysTheControlStopsTheTimeline) {
  ASSERT_TRUE(Load(0, R"(<Movie><Frame><FSCommand command="a"/><FSCommand command="b"/></Frame></Movie>)"));
  ASSERT_TRUE(FPCSetEventListener(
      control,
      [](HWND hwnd, LPARAM self, NMHDR* header) {
        // The notification is recorded first, while the window still exists. Destroying it inside
        // the callback means the control must not go on with the same frame, so "b" is never sent.
        Record(hwnd, self, header);
        if (header->code == FPCN_FSCOMMAND) DestroyWindow(hwnd);
      },
      reinterpret_cast<LPARAM>(this)));
  ASSERT_EQ(Play(), 0);
  Run(20);
  EXPECT_EQ(Commands(), std::vector<std::string>{"a "});
  EXPECT_FALSE(IsWindow(control));
  // Notifying a control that is gone reports failure and does not reach the listener.
  EXPECT_FALSE(w32test::FlashNotify(control, FPCN_VALUE_A, 1));
}

TEST_F(FlashControlTest, FrameIsDrawnIntoABottomUpDibOfTheControlsSize) {
  TempFolder folder;
  folder.Write("art/pic.bmp", quorvel_test::MakeBmp(2, 1, [](int x, int) {
                 return quorvel_test::Bgr{static_cast<uint8_t>(10 + x), 20, 30};
               }));
  folder.Write("art/movie.xml", R"(<Movie>
      <Frame colour="#FF0000" alpha="128" picture="pic.bmp" x="1" y="1"/>
    </Movie>)");
  // Starts as a value that is not null, so the null checked below must have been written by the
  // control.
  FPCFrameRecord frame{reinterpret_cast<HBITMAP>(1)};
  SendMessageA(control, FPCM_GETFRAMEBITMAP, 0, reinterpret_cast<LPARAM>(&frame));
  EXPECT_EQ(frame.bitmap, nullptr) << "no movie, no frame";

  // The path differs from the file on disk in both case and separator, and must be found all the
  // same.
  FPCLoadMovieRecord load{1, "ART\\Movie.xml", 0, -7};
  SendMessageA(control, FPCM_LOADMOVIE, 0, reinterpret_cast<LPARAM>(&load));
  ASSERT_EQ(load.result, 0) << "the picture is found beside the movie";
  SendMessageA(control, FPCM_GETFRAMEBITMAP, 0, reinterpret_cast<LPARAM>(&frame));
  ASSERT_NE(frame.bitmap, nullptr);
  BITMAP info{};
  ASSERT_EQ(GetObjectA(frame.bitmap, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(info.bmBitsPixel, 32);
  const auto* bits = static_cast<const uint8_t*>(info.bmBits);
  auto pixel = [&](int x, int y) {
    // Rows are stored from the bottom up. With a height of 2, y = 0 is the second row in memory,
    // one bmWidthBytes from the start, and the four bytes of a pixel are blue, green, red and
    // alpha.
    const uint8_t* p = bits + (info.bmHeight - 1 - y) * info.bmWidthBytes + x * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  // Red stays at 255 beside an alpha of 128, so the colour is not multiplied by its alpha. The
  // picture lies at (1, 1) and is 2 by 1, so it covers columns 1 and 2 of the lower row and
  // replaces the fill there, alpha included.
  EXPECT_EQ(pixel(0, 0), (std::vector<int>{0, 0, 255, 128})) << "the fill";
  EXPECT_EQ(pixel(1, 1), (std::vector<int>{10, 20, 30, 255})) << "the picture's first column, opaque";
  EXPECT_EQ(pixel(2, 1), (std::vector<int>{11, 20, 30, 255}));
  EXPECT_EQ(pixel(3, 1), (std::vector<int>{0, 0, 255, 128})) << "the picture ends";
  EXPECT_TRUE(DeleteObject(frame.bitmap)) << "the caller owns the frame";

  // The result starts at 0, the value for success, so the negative number has to come from the
  // control.
  FPCLoadMovieRecord missing{1, "art/none.xml", 0, 0};
  SendMessageA(control, FPCM_LOADMOVIE, 0, reinterpret_cast<LPARAM>(&missing));
  EXPECT_LT(missing.result, 0);
  folder.Write("art/broken.xml", R"(<Movie><Frame picture="gone.bmp"/></Movie>)");
  FPCLoadMovieRecord broken{1, "art/broken.xml", 0, 0};
  SendMessageA(control, FPCM_LOADMOVIE, 0, reinterpret_cast<LPARAM>(&broken));
  EXPECT_LT(broken.result, 0) << "a missing picture makes the movie unreadable";
}

TEST_F(FlashControlTest, PlayWithoutAMovieFails) { EXPECT_LT(Play(), 0); }

TEST_F(FlashControlTest, LobbyMovieAcceptsEveryCallAndReportsItsServerUnreachable) {
  std::vector<uint8_t> movie;
  ASSERT_TRUE(host::ReadFileBytes(QUORVEL_SOURCE_DIR "/data/flash/ZembraMultiplayer.swf", &movie));
  ASSERT_TRUE(FPCLoadMovieFromMemory(control, 0, movie.data(), static_cast<DWORD>(movie.size())));
  ASSERT_EQ(Play(), 0);
  for (const char* name : {"doSendGame", "doChat", "quitChat", "doSay", "getTop10", "getCountPlayers",
                           "getChatCount", "doGame"}) {
    std::string reply;
    const std::string request =
        std::string("<invoke name=\"") + name +
        "\" returntype=\"xml\"><arguments><string>give_me</string></arguments></invoke>";
    // S_OK means that the movie has a function of this name and that its reply fits. What the
    // functions send afterwards is looked at only once the clock has run.
    EXPECT_EQ(Call(request.c_str(), &reply), S_OK) << name;
  }
  Run(2000);
  // Nobody online, no recorded game nor top ten (the server is not
  // reached), and a chat that says it is offline and hands lines back unsent.
  std::vector<std::string> answers = Commands();
  // The order of arrival depends on the delays set in the movie, so both sides are compared
  // sorted. New expected lines must go in byte order: capitals before small letters, and "("
  // before "L".
  std::sort(answers.begin(), answers.end());
  const std::vector<std::string> expected = {
      "ConnectionError ", "ConnectionError ", "doSay (not sent) give_me",
      "doSay Lobby: the chat server cannot be reached^ so nobody else can read this chat.", "getChatCount 0",
      "getCountPlayers 0"};
  EXPECT_EQ(answers, expected);
}

}  // namespace
