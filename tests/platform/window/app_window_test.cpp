/*
 * Drives GAppWindow through the host's Win32 layer and checks what comes out: the operations
 * logged by a recording subclass, the window rectangles, the client pixels, the display mode and
 * the cursor state. Posted messages and injected input wait in a queue until Pump or RunMainLoop
 * takes them, while SendMessageA and HandleMessage act at once. The host state is shared by the
 * whole process, so the fixture resets it around each test, and tests that make a window per case
 * reset it between cases as well. A virtual clock stands in for real time, which keeps frame
 * counts independent of the machine's speed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "graphics/surface/GDibSurface.h"
#include "host/test/w32test.h"
#include "host/window/w32cursor.h"
#include "host/window/w32keys.h"
#include "host/system/w32time.h"
#include "host/window/w32wndinternal.h"
#include "platform/window/GAppWindow.h"
#include "platform/core/GRect.h"

namespace {

// Records the operations the window receives, one line each.
class RecordingWindow : public GAppWindow {
 public:
  RecordingWindow() : GAppWindow(&GDibSurface::CreateBackBuffer) {}

  bool OnCreate() override { return createResult; }
  void OnExit() override { Log("exit"); }
  // Frames are counted but not logged, so a test of the main loop can compare the whole log with a
  // single "exit". The count goes up before the hook runs: a hook that sees updates == 1 is in the
  // first update.
  void OnUpdate(int /*elapsed*/) override {
    ++updates;
    if (onUpdate) onUpdate(*this);
  }
  void OnRender(int) override {
    ++renders;
    if (onRender) onRender(*this);
  }
  void OnLButtonDown(int x, int y) override { Log("down " + std::to_string(x) + " " + std::to_string(y)); }
  void OnLButtonUp(int x, int y) override { Log("up " + std::to_string(x) + " " + std::to_string(y)); }
  void OnMouseDrag(int x, int y) override { Log("drag " + std::to_string(x) + " " + std::to_string(y)); }
  void OnKeyDown(int key) override { Log("key " + std::to_string(key)); }
  void OnChar(int c) override { Log("char " + std::to_string(c)); }

  void Log(const std::string& line) { log.push_back(line); }
  GDibSurface* Surface() { return GDibSurface::From(GetBackBuffer()); }

  bool createResult = true;
  int updates = 0;
  int renders = 0;
  // Plain function pointers take only lambdas without captures. What a hook needs beyond the
  // window itself therefore lives in static or global variables.
  void (*onUpdate)(RecordingWindow&) = nullptr;
  void (*onRender)(RecordingWindow&) = nullptr;
  std::vector<std::string> log;
};

class AppWindowTest : public testing::Test {
 protected:
  // Some tests call this again for each case, which also empties the message box list so that a
  // case can count its own boxes.
  void SetUp() override {
    w32test::ResetWindows();
    w32test::ResetMessageBoxes();
    w32test::ResetTimerPeriodCalls();
    host::ResetQueues();
    w32test::UseVirtualClock(1000);
  }
  // Runs before the fixture's own window member is destroyed, so the host's windows are gone by
  // the time its destructor runs.
  void TearDown() override {
    w32test::ResetWindows();
    host::ResetQueues();
    w32test::UseRealClock();
  }

  void CreateWindow() { ASSERT_TRUE(window.Create("Quorvel", "Quorvel", 800, 600)); }
  void Post(UINT message, WPARAM w, LPARAM l) { PostMessageA(window.GetHwnd(), message, w, l); }
  // Takes messages until the queue is empty, including those that handlers post meanwhile.
  // TranslateMessage is not called, so this loop makes no character messages out of key messages.
  void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  // Keeps the keyboard lines in order and drops mouse and exit lines; rfind with position 0
  // matches a prefix only.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const std::string& line : window.log)
      if (line.rfind("key ", 0) == 0 || line.rfind("char ", 0) == 0) keys.push_back(line);
    return keys;
  }

  RecordingWindow window;
};

// The frame is added around the requested client area and the sum is centred. With the 3/22 frame
// the outer size is 806 by 628, so on a screen 1280 wide the left edge would be at (1280 - 806) /
// 2 = 237.
TEST_F(AppWindowTest, ClientAreaIsExactAndCentredWhateverTheFrame) {
  struct Case {
    int border, caption;
  };
  for (Case c : {Case{3, 22}, Case{8, 31}}) {
    SetUp();
    RecordingWindow w;
    // Has to come before Create, which sizes and places the window by these metrics.
    w32test::SetFrameMetrics(c.border, c.caption);
    ASSERT_TRUE(w.Create("Quorvel", "Quorvel", 800, 600));
    RECT client, outer;
    GetClientRect(w.GetHwnd(), &client);
    GetWindowRect(w.GetHwnd(), &outer);
    int16_t sw, sh;
    w.GetScreenSize(sw, sh);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(outer.left, (sw - 800 - 2 * c.border) / 2);
    EXPECT_EQ(outer.top, (sh - 600 - 2 * c.border - c.caption) / 2);
    EXPECT_EQ(w.GetWidth(), 800);
    EXPECT_TRUE(IsWindowVisible(w.GetHwnd()));
    w32test::ResetWindows();
  }
}

// Each failure is switched off before the next attempt, so an attempt meets just one cause. A
// refusing OnCreate differs from the other two: OnExit still runs once and no message box appears,
// which leaves two boxes for three failures.
TEST_F(AppWindowTest, CreationFailuresAreReported) {
  w32test::SetClassRegistrationFails(true);
  EXPECT_FALSE(window.Create("Quorvel", "Quorvel", 800, 600));
  w32test::SetClassRegistrationFails(false);
  RecordingWindow second;
  w32test::SetWindowCreationFails(true);
  EXPECT_FALSE(second.Create("Quorvel", "Quorvel", 800, 600));
  w32test::SetWindowCreationFails(false);
  RecordingWindow refusing;
  refusing.createResult = false;
  EXPECT_FALSE(refusing.Create("Quorvel", "Other", 800, 600));
  EXPECT_EQ(refusing.log, std::vector<std::string>{"exit"});
  auto boxes = w32test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].text, "Cannot register window class");
  EXPECT_EQ(boxes[1].text, "Cannot create window");
}

// A window cannot be made without a way to make its back buffer, and one
// whose back buffer is not made fails loudly instead of showing nothing.
static_assert(!std::is_default_constructible<GAppWindow>::value, "a window needs its back buffer");

GBackBuffer* NoBackBuffer(int16_t, int16_t, int) { return nullptr; }

class WindowWithoutBuffer : public GAppWindow {
 public:
  explicit WindowWithoutBuffer(GBackBufferFactory factory) : GAppWindow(factory) {}
  bool OnCreate() override {
    created = true;
    return true;
  }
  bool created = false;
};

// Covers a factory that returns null and a null factory pointer. Both stop Create before OnCreate
// is called, so a subclass can rely on having a back buffer there.
TEST_F(AppWindowTest, MissingBackBufferFailsTheCreation) {
  // The cast is needed because a braced list deduces one element type, and a bare nullptr would
  // have a different one.
  for (GBackBufferFactory factory : {&NoBackBuffer, static_cast<GBackBufferFactory>(nullptr)}) {
    SetUp();
    WindowWithoutBuffer w(factory);
    EXPECT_FALSE(w.Create("Quorvel", "Quorvel", 800, 600));
    EXPECT_FALSE(w.created);
    EXPECT_EQ(w.GetBackBuffer(), nullptr);
    auto boxes = w32test::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Cannot create back buffer");
    w32test::ResetWindows();
  }
  CreateWindow();
  EXPECT_NE(window.GetBackBuffer(), nullptr);
}

// A press in row 0 also suppresses its release, so no "up" arrives without a "down". Row 1 is then
// tried on the same window, which shows that the suppression does not outlast the click.
TEST_F(AppWindowTest, ClickInTheTopRowIsSwallowedWithItsRelease) {
  CreateWindow();
  struct Case {
    int y;
    std::vector<std::string> expected;
  };
  for (const Case& c : {Case{0, {}}, Case{1, {"down 7 1", "up 7 1"}}}) {
    window.log.clear();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, c.y));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(7, c.y));
    Pump();
    EXPECT_EQ(window.log, c.expected) << "row " << c.y;
  }
}

// The first move without MK_LBUTTON ends the drag silently: neither a drag nor an "up" is logged.
// The last move checks that the drag stays ended.
TEST_F(AppWindowTest, DragEndsWhenAMoveShowsTheButtonReleasedOutside) {
  CreateWindow();
  Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 6));
  Post(WM_MOUSEMOVE, 0, MAKELPARAM(7, 7));  // released outside the window
  Post(WM_MOUSEMOVE, 0, MAKELPARAM(8, 8));
  Pump();
  EXPECT_EQ(window.log, (std::vector<std::string>{"down 5 5", "drag 6 6"}));
}

// Ctrl with C or Insert gives 0x8000, Ctrl+V or Shift+Insert 0x8001, and Ctrl+X or Shift+Delete
// 0x8002. With both modifiers on Insert, Ctrl decides, hence 0x8000. Letters without Ctrl pass
// through, so C arrives as key 67.
TEST_F(AppWindowTest, ClipboardShortcutsBecomePseudoKeys) {
  CreateWindow();
  struct Case {
    bool ctrl, shift;
    int key;
    int expected;
  };
  const Case cases[] = {
      {true, false, 'C', 0x8000},       {true, false, VK_INSERT, 0x8000}, {true, false, 'V', 0x8001},
      {false, true, VK_INSERT, 0x8001}, {true, false, 'X', 0x8002},       {false, true, VK_DELETE, 0x8002},
      {true, true, VK_INSERT, 0x8000},  {false, false, 'C', 'C'},         {false, true, 'C', 'C'},
  };
  for (const Case& c : cases) {
    if (c.ctrl) Post(WM_KEYDOWN, VK_CONTROL, 0);
    if (c.shift) Post(WM_KEYDOWN, VK_SHIFT, 0);
    Post(WM_KEYDOWN, static_cast<WPARAM>(c.key), 0);
    // The releases are queued behind the key, so the modifiers are still down when it is handled
    // and up again before the next case.
    if (c.ctrl) Post(WM_KEYUP, VK_CONTROL, 0);
    if (c.shift) Post(WM_KEYUP, VK_SHIFT, 0);
    window.log.clear();
    Pump();
    // Just the last line is compared, since the modifier presses may add key lines before it.
    EXPECT_EQ(Keys().back(), "key " + std::to_string(c.expected)) << c.ctrl << c.shift << " " << c.key;
  }
}

TEST_F(AppWindowTest, ModifiersAreForgottenWhenTheWindowLosesTheFocus) {
  CreateWindow();
  // No release follows for this press. If the window kept Ctrl across the focus loss, the later Z
  // would be taken as a Ctrl shortcut; it has to arrive as key 90, its plain code.
  Post(WM_KEYDOWN, VK_CONTROL, 0);
  Pump();
  w32test::InjectFocus(window.GetHwnd(), false);  // Ctrl is let go elsewhere
  Pump();
  EXPECT_TRUE(window.IsInactive());
  w32test::InjectFocus(window.GetHwnd(), true);
  Post(WM_KEYDOWN, 'Z', 0);
  window.log.clear();
  Pump();
  EXPECT_FALSE(window.IsCtrlDown());
  EXPECT_EQ(Keys(), std::vector<std::string>{"key 90"});
}

// With NumLock on, the press gives no key line and the injected text gives character 53, the code
// of '5'. With NumLock off the same key is VK_CLEAR, code 12, and no text is injected for it.
TEST_F(AppWindowTest, KeypadFollowsNumLock) {
  CreateWindow();
  constexpr int kKeypad5 = 93;
  struct Case {
    bool num_lock;
    std::vector<std::string> expected;
  };
  for (const Case& c : {Case{true, {"char 53"}}, Case{false, {"key 12"}}}) {
    window.log.clear();
    w32test::Modifiers mods;
    mods.num_lock = c.num_lock;
    w32test::InjectKey(window.GetHwnd(), kKeypad5, true, mods);
    if (c.num_lock) w32test::InjectText(window.GetHwnd(), "5");
    Pump();
    EXPECT_EQ(Keys(), c.expected) << "NumLock " << c.num_lock;
    if (c.num_lock) {
      EXPECT_EQ(window.GetLastKeyChar(), u'5');
    }
    // The key is let go under the same modifiers, so the next case starts with a fresh press. Log
    // lines from this release are cleared there.
    w32test::InjectKey(window.GetHwnd(), kKeypad5, false, mods);
    Pump();
  }
}

// The whole command value is compared, without masking its low four bits: SC_MOVE, 0xF010, is kept
// back, but 0xF012 goes on to the default procedure. Masking would swallow the latter too and
// change what the user can do with the window.
TEST_F(AppWindowTest, OnlyExactlyTheSwallowedSystemCommandsAreKeptFromTheDefault) {
  CreateWindow();
  struct Case {
    WPARAM command;
    bool reachesDefault;
  };
  for (Case c : {Case{SC_MOVE, false}, Case{SC_MOVE | 2, true}, Case{SC_MAXIMIZE, false},
                 Case{SC_MAXIMIZE | 1, true}, Case{SC_KEYMENU, false}, Case{SC_MINIMIZE, true}}) {
    w32test::ResetWindows();
    RecordingWindow w;
    ASSERT_TRUE(w.Create("Quorvel", "Quorvel", 800, 600));
    SendMessageA(w.GetHwnd(), WM_SYSCOMMAND, c.command, 0);
    bool reached = false;
    // Other messages reach the default procedure as well, so the list is searched rather than
    // counted.
    for (const MSG& m : w32test::DefaultProcCalls()) reached |= m.message == WM_SYSCOMMAND;
    EXPECT_EQ(reached, c.reachesDefault) << std::hex << c.command;
  }
}

// 3000 ms at 30 ms a frame is 100 frames at most; the lower bound of 97 leaves room for the ends
// of the run. Close has to end the loop with one OnExit, and the timer period calls have to cancel
// out.
TEST_F(AppWindowTest, ThreeSecondsAtThirtyMillisecondsGiveAboutOneHundredUpdates) {
  CreateWindow();
  window.SetFrameInterval(30);
  static uint32_t start;
  start = timeGetTime();
  window.onRender = [](RecordingWindow& w) {
    if (timeGetTime() - start >= 3000) w.Close();
  };
  window.RunMainLoop();
  EXPECT_GE(window.updates, 97);
  EXPECT_LE(window.updates, 100);
  EXPECT_EQ(window.log, std::vector<std::string>{"exit"});
  EXPECT_EQ(w32test::TimerPeriodCalls(), (std::vector<int>{1, -1}));
}

TEST_F(AppWindowTest, InactiveWindowOnlyRenders) {
  CreateWindow();
  SendMessageA(window.GetHwnd(), WM_ACTIVATE, WA_INACTIVE, 0);
  // The render hook ends the loop because an inactive window gets no updates; a quit posted from
  // onUpdate would never come.
  window.onRender = [](RecordingWindow& w) {
    if (w.renders == 10) PostQuitMessage(0);
  };
  window.RunMainLoop();
  EXPECT_EQ(window.updates, 0);
  EXPECT_EQ(window.renders, 10);
}

// Moving the clock by 100 ms makes the next frame due while the quit message waits, so the loop
// has to look at the queue before it starts a frame. The frame that posted the quit is still
// rendered, hence one of each.
TEST_F(AppWindowTest, QuitPostedWhileAFrameIsDueEndsTheLoopWithoutAnotherFrame) {
  CreateWindow();
  window.onUpdate = [](RecordingWindow&) {
    w32test::Advance(100);  // the next frame is already due
    PostQuitMessage(0);
  };
  window.RunMainLoop();
  EXPECT_EQ(window.updates, 1);
  EXPECT_EQ(window.renders, 1);
  EXPECT_EQ(window.log, std::vector<std::string>{"exit"});
}

// ShowCursor works on a counter, and the cursor is visible from 0 upwards. After the four extra
// hides the counter is at -5 or below, so one ShowCursor(TRUE) would not bring the cursor back.
// SetCursorMode has to step until it reaches 0 to show and -1 to hide.
TEST_F(AppWindowTest, CursorModeSettlesTheDisplayCounterOnItsSide) {
  CreateWindow();
  for (int i = 0; i < 3; ++i) window.SetCursorMode(false, false);
  EXPECT_LT(w32test::CursorDisplayCount(), 0);
  for (int i = 0; i < 4; ++i) ShowCursor(FALSE);  // unbalanced calls elsewhere
  window.SetCursorMode(true, false);
  EXPECT_EQ(w32test::CursorDisplayCount(), 0);
  EXPECT_TRUE(window.IsCursorShown());
  window.SetCursorMode(false, false);
  EXPECT_EQ(w32test::CursorDisplayCount(), -1);
}

// The clip flag confines the pointer to the client area in a window and
// releases it (the whole screen) otherwise; both flags are kept, and
// activation applies them again after a deactivation released the clip.
TEST_F(AppWindowTest, CursorModeClipsToTheClientAreaOnlyInAWindow) {
  CreateWindow();
  RECT outer;
  GetWindowRect(window.GetHwnd(), &outer);
  // The client area starts one border in from the left and a border plus the caption down, 3 + 22
  // = 25; the far edges add 800 and 600.
  const RECT client{outer.left + 3, outer.top + 25, outer.left + 803, outer.top + 625};  // the 3/22 frame
  int16_t sw = 0, sh = 0;
  window.GetScreenSize(sw, sh);
  const RECT screen{0, 0, sw, sh};
  const auto sameRect = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  const struct {
    const char* name;
    bool fullScreen, show, clip;
    RECT expected;
  } cases[] = {
      {"clip in a window", false, false, true, client},
      {"shown and clipped in a window", false, true, true, client},
      {"no clip in a window", false, false, false, screen},
      {"clip in full screen", true, false, true, screen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is set before the cursor, because SetCursorMode picks the clip area by whether the
    // window is in full screen.
    window.SetFullScreen(c.fullScreen);
    ASSERT_EQ(window.IsFullScreen(), c.fullScreen);
    window.SetCursorMode(c.show, c.clip);
    EXPECT_EQ(window.IsCursorShown(), c.show);
    EXPECT_EQ(window.IsCursorClipped(), c.clip);
    RECT clip{};
    ASSERT_TRUE(w32test::LastCursorClip(&clip));
    EXPECT_TRUE(sameRect(clip, c.expected))
        << clip.left << "," << clip.top << "," << clip.right << "," << clip.bottom;
  }
  // The last case left full screen on. The client rectangle taken at the start holds again only
  // because leaving full screen puts the window back where it was.
  window.SetFullScreen(false);
  window.SetCursorMode(false, true);
  window.HandleMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  RECT clip{};
  ASSERT_TRUE(w32test::LastCursorClip(&clip));
  EXPECT_TRUE(sameRect(clip, screen));
  window.HandleMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  ASSERT_TRUE(w32test::LastCursorClip(&clip));
  EXPECT_TRUE(sameRect(clip, client));
  // The cursor was hidden when the window was deactivated, and activation has to keep it so.
  EXPECT_LT(w32test::CursorDisplayCount(), 0);
}

// The pointer's position comes from the system also while it is outside the
// window, above the client area on the caption, say, where no mouse message
// arrives; and it is counted from where the window really is when the
// system has moved it.
TEST_F(AppWindowTest, PointerIsKnownOutsideTheWindow) {
  CreateWindow();
  POINT origin{0, 0};
  // The screen position of the client area's corner, from which the window and pointer positions
  // below are counted.
  ClientToScreen(window.GetHwnd(), &origin);
  host::DrawTarget target;
  ASSERT_TRUE(host::GetDrawTarget(window.GetHwnd(), &target));
  const struct {
    const char* name;
    int movedX, movedY;      // where the system put the client area
    int pointerX, pointerY;  // the pointer relative to it
  } cases[] = {
      {"on the caption", 0, 0, 5, -10},
      {"left of the window", 0, 0, -40, 300},
      {"inside", 0, 0, 799, 599},
      {"moved window, caption", 37, -21, 12, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Moves the window through SDL directly, not through a call on GAppWindow. In the last case
    // the pointer is at the origin plus (49, -24); measured from the new place that is (12, -3),
    // and a position remembered from before the move would give (49, -24).
    SDL_SetWindowPosition(target.sdl, origin.x + c.movedX, origin.y + c.movedY);
    w32test::SetGlobalPointer(origin.x + c.movedX + c.pointerX, origin.y + c.movedY + c.pointerY);
    int16_t x = 0, y = 0;
    window.GetCursorPos(x, y);
    EXPECT_EQ(x, c.pointerX);
    EXPECT_EQ(y, c.pointerY);
  }
}

// Shape n comes from resource 102 + n, so shape 2 needs 104 and shape 5 needs 107. A shape that
// cannot be loaded returns 0 and leaves the current cursor in place, while -1 selects the system
// arrow.
TEST_F(AppWindowTest, CursorShapesComeFromResources) {
  CreateWindow();
  w32test::AddCursorResource(104);
  EXPECT_EQ(window.SetCursorShape(5), 0);  // no resource 107
  EXPECT_EQ(window.SetCursorShape(2), 1);
  // The handle is kept to check at the end that switching to the arrow freed it.
  HCURSOR custom = w32test::CurrentCursor();
  EXPECT_NE(custom, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_EQ(window.SetCursorShape(5), 0);
  EXPECT_EQ(w32test::CurrentCursor(), custom);
  EXPECT_EQ(window.SetCursorShape(-1), 1);
  EXPECT_EQ(w32test::CurrentCursor(), LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_FALSE(DestroyCursor(custom));  // the loaded cursor was destroyed
}

// Steps from row to row by the pitch, which may be larger than the width * 3 bytes filled in each
// row. This changes the back buffer alone; the screen shows it once it is presented or painted.
void FillBackBuffer(GDibSurface* surface, uint8_t value) {
  surface->Lock();
  for (int y = 0; y < surface->height; ++y)
    std::memset(surface->GetPixels() + y * surface->GetPitch(), value, surface->width * 3);
  surface->Unlock();
}

// Compares two images of equal size by whole pixels, three bytes at a time. The index of the last
// difference goes to where, which stays as it was if there is none.
int ChangedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int* where) {
  int changed = 0;
  for (size_t i = 0; i < a.size(); i += 3) {
    if (std::memcmp(&a[i], &b[i], 3) != 0) {
      ++changed;
      *where = static_cast<int>(i / 3);
    }
  }
  return changed;
}

// GRect includes its right and bottom edges, so equal corners mean one pixel, not an empty
// rectangle. Its index is 20 * 800 + 10 = 16010.
TEST_F(AppWindowTest, PresentingOnePixelChangesExactlyThatPixel) {
  CreateWindow();
  FillBackBuffer(window.Surface(), 0x7F);
  const std::vector<uint8_t> before = w32test::ReadClientPixels(window.GetHwnd());
  window.PresentRect(GRect(10, 20, 10, 20));
  int where = -1;
  EXPECT_EQ(ChangedPixels(before, w32test::ReadClientPixels(window.GetHwnd()), &where), 1);
  EXPECT_EQ(where, 20 * 800 + 10);
}

// Every pixel keeps its own blue, green and red bytes on the way to the
// screen, whatever its place in a row.
TEST_F(AppWindowTest, PresentedPixelsKeepTheirColours) {
  CreateWindow();
  GDibSurface* surface = window.Surface();
  surface->Lock();
  for (int y = 0; y < surface->height; ++y)
    for (int x = 0; x < surface->width; ++x) {
      uint8_t* p = surface->GetPixels() + y * surface->GetPitch() + x * 3;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      // The 1 keeps a pixel apart from black where x and y both wrap to 0: at (256, 256) the three
      // bytes are 0, 0 and 1.
      p[2] = static_cast<uint8_t>(x + y + 1);
    }
  surface->Unlock();
  window.PresentRect(GRect(3, 2, 797, 598));
  const std::vector<uint8_t> shown = w32test::ReadClientPixels(window.GetHwnd());
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint8_t* p = &shown[(static_cast<size_t>(y) * 800 + x) * 3];
      // The edges are inclusive. The pixels outside, three columns on the left, two on the right,
      // two rows at the top and one at the bottom, were not presented and have to stay black.
      const bool inside = x >= 3 && x <= 797 && y >= 2 && y <= 598;
      const uint8_t expected[3] = {static_cast<uint8_t>(inside ? x : 0), static_cast<uint8_t>(inside ? y : 0),
                                   static_cast<uint8_t>(inside ? x + y + 1 : 0)};
      if (std::memcmp(p, expected, 3) != 0) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

// The rectangle sticks out on all four sides and is cut to the buffer, so each of the 1,440,000
// client bytes takes the fill value and nothing outside the buffer is read.
TEST_F(AppWindowTest, PresentingBeyondTheBufferCopiesTheBufferOnly) {
  CreateWindow();
  FillBackBuffer(window.Surface(), 0x33);
  window.PresentRect(GRect(-5, -5, 900, 700));
  const std::vector<uint8_t> shown = w32test::ReadClientPixels(window.GetHwnd());
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0x33), 800 * 600 * 3);
}

TEST_F(AppWindowTest, PaintRepaintsTheUncoveredAreaFromTheBackBufferAlone) {
  CreateWindow();
  // Clears what creation left in the queue, so the later Pump has just the corner to repaint.
  Pump();
  FillBackBuffer(window.Surface(), 0x40);
  // A RECT excludes its right and bottom edges, unlike GRect, so this is 10 by 10 pixels, the 100
  // changes expected below.
  RECT uncovered{790, 590, 800, 600};  // the bottom-right corner
  InvalidateRect(window.GetHwnd(), &uncovered, FALSE);
  const std::vector<uint8_t> before = w32test::ReadClientPixels(window.GetHwnd());
  Pump();
  const std::vector<uint8_t> after = w32test::ReadClientPixels(window.GetHwnd());
  int changed = 0, where = -1;
  changed = ChangedPixels(before, after, &where);
  EXPECT_EQ(changed, 100);
  EXPECT_EQ(after[(599 * 800 + 799) * 3], 0x40);
  // Painting copies the back buffer as it stands; it must not run a game frame.
  EXPECT_EQ(window.updates + window.renders, 0);
}

// Depths are tried from the deepest down: 32, then 24, then 16. A display accepting 16 and 24 gets
// 24. The window gives up its caption for the time it covers the screen.
TEST_F(AppWindowTest, FullScreenTakesTheFirstDepthTheDisplayAccepts) {
  struct Case {
    unsigned depths;
    int expected;
  };
  for (Case c : {Case{w32test::kDepth16, 16}, Case{w32test::kDepth16 | w32test::kDepth24, 24},
                 Case{w32test::kDepth16 | w32test::kDepth24 | w32test::kDepth32, 32}}) {
    w32test::ResetWindows();
    RecordingWindow w;
    ASSERT_TRUE(w.Create("Quorvel", "Quorvel", 800, 600));
    w32test::SetAcceptedDepths(c.depths);
    w.SetFullScreen(true);
    EXPECT_TRUE(w.IsFullScreen());
    EXPECT_TRUE(w32test::IsDesktopFullScreen(w.GetHwnd()));
    w32test::DisplayMode mode = w32test::CurrentDisplayMode();
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.height, 600);
    EXPECT_EQ(mode.bits_per_pixel, c.expected);
    EXPECT_EQ(GetWindowLongA(w.GetHwnd(), GWL_STYLE) & WS_CAPTION, 0);
  }
}

// A second request for full screen must change nothing; above all it must not save the full-screen
// rectangle as the place to return to. The first windowed rectangle is compared at the end for
// this.
TEST_F(AppWindowTest, FullScreenOnTwiceThenOffRestoresTheCaptionedCentredWindow) {
  CreateWindow();
  RECT windowed;
  GetWindowRect(window.GetHwnd(), &windowed);
  window.SetFullScreen(true);
  RECT full;
  GetWindowRect(window.GetHwnd(), &full);
  window.SetFullScreen(true);
  RECT again;
  GetWindowRect(window.GetHwnd(), &again);
  EXPECT_EQ(std::memcmp(&full, &again, sizeof full), 0);
  EXPECT_EQ(w32test::CurrentDisplayMode().bits_per_pixel, 32);

  window.SetFullScreen(false);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_FALSE(w32test::IsDesktopFullScreen(window.GetHwnd()));
  // A depth of 0 here means that no display mode of the game's is in force and the desktop has its
  // own back.
  EXPECT_EQ(w32test::CurrentDisplayMode().bits_per_pixel, 0);
  // WS_CAPTION is made of two style bits, so the masked value is compared with the whole constant;
  // a test for nonzero would accept a border alone.
  EXPECT_EQ(GetWindowLongA(window.GetHwnd(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  RECT client, outer;
  GetClientRect(window.GetHwnd(), &client);
  GetWindowRect(window.GetHwnd(), &outer);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(std::memcmp(&outer, &windowed, sizeof outer), 0);
}

// The display mode goes back to the desktop's, since another program is now in front. IsFullScreen
// stays true, which is what lets a later activation take the screen again.
TEST_F(AppWindowTest, LosingTheFocusInFullScreenRestoresTheDesktopAndMinimises) {
  CreateWindow();
  window.SetFullScreen(true);
  w32test::InjectFocus(window.GetHwnd(), false);
  Pump();
  EXPECT_TRUE(IsIconic(window.GetHwnd()));
  EXPECT_FALSE(w32test::IsDesktopFullScreen(window.GetHwnd()));
  EXPECT_EQ(w32test::CurrentDisplayMode().bits_per_pixel, 0);
  EXPECT_TRUE(window.IsFullScreen());  // the mode is kept for the player
  EXPECT_TRUE(window.IsInactive());
}

// Brought back after another program had the focus, the window takes the
// full screen again: the player never finds a small frameless window in a
// corner while the game says full screen. Leaving full screen for good
// does not come back.
TEST_F(AppWindowTest, ActivatedAgainAfterFocusLossTheWindowIsFullScreenAgain) {
  CreateWindow();
  window.SetFullScreen(true);
  w32test::InjectFocus(window.GetHwnd(), false);
  Pump();
  ASSERT_TRUE(IsIconic(window.GetHwnd()));
  w32test::InjectFocus(window.GetHwnd(), true);  // the focus of a still minimised window
  Pump();
  // Activation alone is not enough while the window is still minimised; taking the screen waits
  // until it is restored.
  EXPECT_FALSE(w32test::IsDesktopFullScreen(window.GetHwnd()));
  ShowWindow(window.GetHwnd(), SW_RESTORE);  // the system restores it
  EXPECT_FALSE(IsIconic(window.GetHwnd()));
  EXPECT_TRUE(w32test::IsDesktopFullScreen(window.GetHwnd()));
  const w32test::DisplayMode mode = w32test::CurrentDisplayMode();
  EXPECT_EQ(mode.width, 800);
  EXPECT_EQ(mode.height, 600);
  EXPECT_EQ(mode.bits_per_pixel, 32);
  EXPECT_FALSE(window.IsInactive());

  // With full screen switched off, the same loss and return of focus neither minimises the window
  // nor takes the screen.
  window.SetFullScreen(false);
  w32test::InjectFocus(window.GetHwnd(), false);
  Pump();
  w32test::InjectFocus(window.GetHwnd(), true);
  Pump();
  EXPECT_FALSE(w32test::IsDesktopFullScreen(window.GetHwnd()));
  EXPECT_FALSE(IsIconic(window.GetHwnd()));
}

TEST_F(AppWindowTest, FailedSwitchLeavesTheWindowCaptionedAndSwitchable) {
  CreateWindow();
  RECT windowed;
  GetWindowRect(window.GetHwnd(), &windowed);
  // With no depth accepted each attempt fails, and the window must come back with its caption, at
  // its old place and size.
  w32test::SetAcceptedDepths(0);
  window.SetFullScreen(true);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_EQ(GetWindowLongA(window.GetHwnd(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  RECT outer;
  GetWindowRect(window.GetHwnd(), &outer);
  EXPECT_EQ(std::memcmp(&outer, &windowed, sizeof outer), 0);
  // A depth is accepted from here on, so the next refusal can come from the system version alone.
  w32test::SetAcceptedDepths(w32test::kDepth32);
  w32test::SetVersion(4, 0, 950, 1, "");  // an old system is refused too
  window.SetFullScreen(true);
  EXPECT_FALSE(window.IsFullScreen());
  EXPECT_EQ(GetWindowLongA(window.GetHwnd(), GWL_STYLE) & WS_CAPTION, WS_CAPTION);
  w32test::UseRealVersion();
  window.SetFullScreen(true);  // nothing is left over to block a later try
  EXPECT_TRUE(window.IsFullScreen());
}

TEST_F(AppWindowTest, DesktopChangeInAWindowKeepsTheClientArea) {
  CreateWindow();
  // The message carries the colour depth in wParam and the new desktop size in lParam. A window
  // that is not in full screen must not take that size as its own.
  SendMessageA(window.GetHwnd(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 1024));
  RECT client;
  GetClientRect(window.GetHwnd(), &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
}

// A length of 0 puts the whole string, and a longer one than the text stops at its end: 10 for
// "abcdef" puts 6. Reading keeps one byte of the capacity for the terminator, so a capacity of 4
// gives 3 characters, and 2048 gives 2047 of the 5000 stored.
TEST_F(AppWindowTest, ClipboardCopiesWithinCapacityAndLength) {
  CreateWindow();
  struct Case {
    std::string text;
    int16_t length;
    uint16_t capacity;
    uint16_t put, got;
  };
  const Case cases[] = {
      {std::string(5000, 'q'), 0, 2048, 5000, 2047},
      {"abcdef", 3, 2048, 3, 3},
      {"abcdef", 0, 2048, 6, 6},
      {"abcdef", 10, 4, 6, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window.SetClipboardText(c.text.c_str(), c.length), c.put);
    // Filled with a visible character, so the comparison below fails if the terminator is not
    // written right after the copied text.
    std::vector<char> buffer(c.capacity, '#');
    EXPECT_EQ(window.GetClipboardText(buffer.data(), c.capacity), c.got);
    EXPECT_EQ(std::string(buffer.data()), c.text.substr(0, c.got));
  }
  // With no capacity there is no room even for a terminator, so the buffer must not be touched.
  char untouched[4] = "xyz";
  EXPECT_EQ(window.GetClipboardText(untouched, 0), 0);
  EXPECT_STREQ(untouched, "xyz");
}

}  // namespace

namespace {

// Frames whose work takes a fixed time, ended after a number of frames.
int g_workMs = 0;
// Set for each case before its loop runs, and read by a hook that cannot capture them.
int g_stopAfter = 0;

// The average stays 0 until enough has been measured. At 60 ms a frame, 8 frames make 480 ms and
// give nothing yet, while 9 make 540 ms, past half a second, and give 60. At 2 ms the time is
// never reached, so the eleventh frame brings the value.
TEST_F(AppWindowTest, FrameAverageCoversElevenFramesOrHalfASecondOfWork) {
  struct Case {
    int workMs, frames;
    double average;
  };
  for (Case c : {Case{60, 8, 0}, Case{60, 9, 60}, Case{2, 10, 0}, Case{2, 11, 2}}) {
    w32test::ResetWindows();
    host::ResetQueues();
    RecordingWindow w;
    ASSERT_TRUE(w.Create("Quorvel", "Quorvel", 800, 600));
    g_workMs = c.workMs;
    g_stopAfter = c.frames;
    w.onUpdate = [](RecordingWindow& self) {
      // Moving the clock inside the update is what the window measures as the frame's work. The
      // quit comes in the last wanted update, and that frame still counts towards the average.
      w32test::Advance(static_cast<uint32_t>(g_workMs));
      if (self.updates == g_stopAfter) PostQuitMessage(0);
    };
    w.RunMainLoop();
    EXPECT_DOUBLE_EQ(w.GetAverageFrameMs(), c.average) << c.workMs << " ms x " << c.frames;
  }
}

}  // namespace
