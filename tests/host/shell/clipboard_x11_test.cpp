#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/shell/XClipboard.h"
#include "host/shell/w32clipboard.h"
#include "host/window/w32wndinternal.h"
#include "tests/host/VirtualDisplay.h"
#include "tests/host/shell/OtherClipboardOwner.h"

// Xlib's macros (None, Bool, Status...) stay below every other include.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using clipboard_test::Claim;
using clipboard_test::ClientCount;
using clipboard_test::kNeverAnswers;
using clipboard_test::Offer;
using clipboard_test::OtherOwner;

// SDL's video on the test's X display, as the program brings it up.
void StartVideo(const std::string& display_name) {
  setenv("DISPLAY", display_name.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!host::EnsureVideo()) _exit(10);
}

// The video, and a connection of the test's own to look at the display.
Display* OpenVideo(const std::string& display_name) {
  StartVideo(display_name);
  Display* checker = XOpenDisplay(display_name.c_str());
  if (checker == nullptr) _exit(11);
  return checker;
}

Window ClipboardOwner(Display* display) {
  return XGetSelectionOwner(display, XInternAtom(display, "CLIPBOARD", False));
}

// The windows of all clients on the screen, bottom to top: a paste leaves
// none of its own.
std::vector<Window> WindowsOnScreen(Display* display) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  std::vector<Window> windows(children, children + count);
  if (children != nullptr) XFree(children);
  return windows;
}

// What a paste gets, as the program's text fields take it.
std::string Paste() {
  if (!OpenClipboard(nullptr)) _exit(12);
  std::string text;
  if (HANDLE data = GetClipboardData(CF_TEXT))
    text = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(data)));
  CloseClipboard();
  return text;
}

// The program's copy; `emptied` as it does it, first emptying the clipboard
// (SDL takes it twice), else handing the text over at once.
void Copy(const std::string& text, bool emptied = true) {
  if (!OpenClipboard(nullptr) || (emptied && !EmptyClipboard())) _exit(13);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
  GlobalUnlock(memory);
  if (SetClipboardData(CF_TEXT, memory) == nullptr) _exit(14);
  CloseClipboard();
}

void ReportMismatch(const std::string& got, const std::string& expected, int code) {
  if (got == expected) return;
  std::fprintf(stderr, "pasted %zu bytes \"%.60s\", expected %zu bytes \"%.60s\"\n", got.size(), got.c_str(),
               expected.size(), expected.c_str());
  _exit(code);
}

std::string LargeText() {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "\xe5\xbc\xa0\xe4\xbc\x9f" + std::to_string(i);
  return text;
}

// A paste may take the owner's whole time, and on a busy machine a moment
// more to end; never seconds more.
constexpr int kPasteMostMs = host::kClipboardAnswerMs + 2500;

// What the program writes on stderr while `act` runs.
template <typename Act>
std::string StderrOf(Act act) {
  std::fflush(stderr);
  FILE* file = std::tmpfile();
  const int saved = dup(2);
  if (file == nullptr || saved < 0 || dup2(fileno(file), 2) < 0) _exit(15);
  act();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::string written;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) written += static_cast<char>(c);
  std::fclose(file);
  return written;
}

// Ends the checks with `code`, saying so on `console`, when they are still
// running `seconds` after it was made: a paste that does not end fails
// rather than hangs the test.
class Watchdog {
 public:
  Watchdog(int seconds, int console, int code)
      : thread_([this, seconds, console, code] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (!done_changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
            dprintf(console, "the paste has not ended after %d s\n", seconds);
            _exit(code);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

struct OwnerCase {
  const char* name;
  std::vector<Offer> offers;
  int delay_ms;
  std::string expected;
  bool refused = false;  // past the size limit: one line on stderr says so
};

void Fail(const OwnerCase& c, const char* what, int code) {
  std::fprintf(stderr, "%s: %s\n", c.name, what);
  _exit(code);
}

// Each owner answers in its own way, or never; the paste gets its text as
// UTF-8 or nothing, within the owner's time, says one line when it refuses
// a text, leaves no window of its own, and the clipboard stays the owner's.
void CheckOwnersCases(const std::string& display_name, const std::vector<OwnerCase>& cases) {
  Display* checker = OpenVideo(display_name);
  const int console = dup(2);
  for (const OwnerCase& c : cases) {
    const OtherOwner owner(display_name, c.offers, c.delay_ms);
    const std::vector<Window> windows = WindowsOnScreen(checker);
    std::string pasted;
    const auto start = std::chrono::steady_clock::now();
    const std::string said = StderrOf([&pasted, console] {
      const Watchdog watchdog(30, console, 60);
      pasted = Paste();
    });
    const auto took = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "%s: %lld ms\n", c.name,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    if (pasted != c.expected) std::fprintf(stderr, "%s: ", c.name);
    ReportMismatch(pasted, c.expected, 61);
    if (took > std::chrono::milliseconds(kPasteMostMs))
      Fail(c, "the paste took longer than the owner's time", 62);
    const size_t lines = static_cast<size_t>(std::count(said.begin(), said.end(), '\n'));
    if (c.refused ? lines != 1 || said.rfind("host: ", 0) != 0 : !said.empty()) {
      std::fprintf(stderr, "%s: said \"%s\"\n", c.name, said.c_str());
      Fail(c, c.refused ? "a refusal is said in one line" : "a paste says nothing", 63);
    }
    SDL_PumpEvents();  // whatever SDL would send for the paste goes out
    if (ClipboardOwner(checker) != owner.WindowId()) Fail(c, "the clipboard was taken from its owner", 64);
    if (WindowsOnScreen(checker) != windows) Fail(c, "the paste left a window behind", 65);
  }
  XCloseDisplay(checker);
  _exit(0);
}

void CheckOwnersAnswers(const std::string& display_name) {
  CheckOwnersCases(display_name,
                   {
                       {"later than SDL's second: a starved owner on a busy machine",
                        {{"UTF8_STRING", "UTF8_STRING", "\xe5\xbc\xa0\xe4\xbc\x9f"}},
                        1500,
                        "\xe5\xbc\xa0\xe4\xbc\x9f"},
                       {"an owner of Latin-1 text only", {{"STRING", "STRING", "Zo\xeb"}}, 0, "Zo\xc3\xab"},
                       {"only TEXT, answered in a type of the owner's choosing",
                        {{"TEXT", "COMPOUND_TEXT", "Ann 2"}},
                        0,
                        "Ann 2"},
                       {"a large text in pieces, cut inside letters",
                        {{"UTF8_STRING", "UTF8_STRING", LargeText(), 1000}},
                        0,
                        LargeText()},
                       {"a hung owner", {{"UTF8_STRING", "UTF8_STRING", "lost"}}, kNeverAnswers, ""},
                   });
}

// However the owner sends its text, the paste waits for it no longer than
// the owner's time in all, and takes no more than the limit.
void CheckLongAndLargeAnswers(const std::string& display_name) {
  const std::string most(host::kClipboardMostBytes, 'a');
  const std::string past = most + "b";
  const size_t piece = size_t{256} << 10;
  CheckOwnersCases(
      display_name,
      {
          {"a piece every half second, for ever",
           {{"UTF8_STRING", "UTF8_STRING", "drip ", 5, 500, true}},
           0,
           ""},
          {"one byte past the limit, whole", {{"UTF8_STRING", "UTF8_STRING", past}}, 0, "", true},
          {"one byte past the limit, in pieces", {{"UTF8_STRING", "UTF8_STRING", past, piece}}, 0, "", true},
          {"one byte past the limit, in pieces announced as one byte",
           {{"UTF8_STRING", "UTF8_STRING", past, piece, 0, false, 1}},
           0,
           "",
           true},
          {"Latin-1 text of the limit, whole", {{"STRING", "STRING", most}}, 0, most},
          {"the limit, in pieces", {{"UTF8_STRING", "UTF8_STRING", most, piece}}, 0, most},
      });
}

// Another client closes the paste's connection while it waits (`xdotool
// windowkill` on its window): the program ends at once, saying so, as for
// any connection but its windows'.
void CheckConnectionKilledWhileWaiting(const std::string& display_name) {
  Display* checker = OpenVideo(display_name);
  Paste();  // with nobody owning the clipboard: what pastes keep is there
  const OtherOwner owner(display_name, {{"UTF8_STRING", "UTF8_STRING", "lost"}}, kNeverAnswers);
  const std::vector<Window> windows = WindowsOnScreen(checker);
  std::thread killer([checker, windows] {
    std::vector<Window> now;
    while ((now = WindowsOnScreen(checker)) == windows)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    XKillClient(checker, now.back());  // the paste's, the newest
    XSync(checker, False);
  });
  killer.detach();
  Paste();
  std::fprintf(stderr, "the paste came back\n");
  _exit(50);
}

// The program's own text comes back without asking SDL's window (which
// answers only when the main thread pumps); once another program copies,
// the paste is that program's.
void CheckOwnText(const std::string& display_name) {
  Display* checker = OpenVideo(display_name);
  Copy("first copy", false);
  ReportMismatch(Paste(), "first copy", 20);
  Copy("\xe5\xbc\xa0 second");
  ReportMismatch(Paste(), "\xe5\xbc\xa0 second", 21);
  {
    const OtherOwner other(display_name, {{"UTF8_STRING", "UTF8_STRING", "theirs"}}, 0);
    ReportMismatch(Paste(), "theirs", 22);
  }
  Copy("mine again");
  ReportMismatch(Paste(), "mine again", 23);
  XCloseDisplay(checker);
  _exit(0);
}

// A client that takes the clipboard the moment the program has taken it
// (a clipboard manager, another program's copy) owns it: the next paste is
// that client's text, never the program's own of before.
void CheckClaimRightAfterCopy(const std::string& display_name) {
  Display* checker = OpenVideo(display_name);
  for (int i = 0; i < 10; ++i) {
    OtherOwner claimer(display_name, {{"UTF8_STRING", "UTF8_STRING", "theirs"}}, 0, Claim::kAfterAnother);
    Copy("mine " + std::to_string(i), false);
    if (!claimer.WaitForClaim()) _exit(70);
    ReportMismatch(Paste(), "theirs", 71);
    if (ClipboardOwner(checker) != claimer.WindowId()) _exit(72);
  }
  Copy("mine again");
  ReportMismatch(Paste(), "mine again", 73);
  XCloseDisplay(checker);
  _exit(0);
}

// Pastes ask over one connection that the program keeps, not one each,
// and it ends with SDL's video.
void CheckOneConnection(const std::string& display_name) {
  setenv("DISPLAY", display_name.c_str(), 1);
  Display* checker = XOpenDisplay(display_name.c_str());
  if (checker == nullptr) _exit(11);
  const int before_video = ClientCount(checker);
  StartVideo(display_name);
  {
    OtherOwner owner(display_name, {{"UTF8_STRING", "UTF8_STRING", "theirs"}}, 0);
    ReportMismatch(Paste(), "theirs", 80);  // the first paste may open what the program keeps
    const int clients = ClientCount(checker);
    for (int i = 0; i < 3; ++i) ReportMismatch(Paste(), "theirs", 81);
    const std::vector<int> seen = owner.ClientsAtRequests();
    for (size_t i = 1; i < seen.size(); ++i)
      if (seen[i] != clients) {
        std::fprintf(stderr, "paste %zu: %d clients while it asked, %d before\n", i, seen[i], clients);
        _exit(82);
      }
    if (seen.size() != 4 || ClientCount(checker) != clients) _exit(83);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // The server learns of a closed connection when it next reads it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int clients = 0;
  while ((clients = ClientCount(checker)) != before_video && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (clients != before_video) {
    std::fprintf(stderr, "%d clients after the video ended, %d before it\n", clients, before_video);
    _exit(84);
  }
  XCloseDisplay(checker);
  _exit(0);
}

TEST(ClipboardX11Test, PasteTakesEveryOwnersTextLateOrNotAtAllAndNeverTheClipboard) {
  quorvel_test::RunOnVirtualDisplay(CheckOwnersAnswers);
}

TEST(ClipboardX11Test, ConnectionKilledWhileWaitingEndsTheProgramAtOnce) {
  quorvel_test::RunOnVirtualDisplay(CheckConnectionKilledWhileWaiting, 1, "the X display :[0-9]+ is gone");
}

TEST(ClipboardX11Test, OwnTextPastesBackWithoutWaitingForSdl) {
  quorvel_test::RunOnVirtualDisplay(CheckOwnText);
}

TEST(ClipboardX11Test, PasteEndsByOneDeadlineAndRefusesTextPastTheLimit) {
  quorvel_test::RunOnVirtualDisplay(CheckLongAndLargeAnswers);
}

TEST(ClipboardX11Test, ClientClaimingRightAfterTheProgramOwnsTheClipboard) {
  quorvel_test::RunOnVirtualDisplay(CheckClaimRightAfterCopy);
}

TEST(ClipboardX11Test, PastesKeepOneConnectionThatEndsWithTheVideo) {
  quorvel_test::RunOnVirtualDisplay(CheckOneConnection);
}

}  // namespace
