#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>
#include <vector>

#include "host/test/w32test.h"
#include "host/window/EndRequest.h"
#include "host/window/w32window.h"
#include "host/window/w32wndinternal.h"

namespace {

std::vector<UINT> g_messages;

LRESULT RecordingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  g_messages.push_back(message);
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

class EndRequestTest : public testing::Test {
 protected:
  void SetUp() override {
    w32test::ResetWindows();
    host::ResetQueues();
    g_messages.clear();
  }
  void TearDown() override {
    w32test::ResetWindows();
    host::ResetQueues();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  static HWND Make() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "Ending";
    RegisterClassExA(&wc);
    return CreateWindowExA(0, "Ending", "E", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
  }
};

// Milliseconds until `child` has ended (it is reaped), at most `limit`;
// the status goes to `status`.
long EndsWithin(pid_t child, long limit, int* status) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    const long waited = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (waitpid(child, status, WNOHANG) == child) return waited;
    if (waited > limit) {
      kill(child, SIGKILL);
      waitpid(child, status, 0);
      return waited;
    }
    usleep(5000);
  }
}

// The request made during the start-up, before any window exists, waits
// for the first one, which the pump then asks to close; so does a request
// made while a window exists.
TEST_F(EndRequestTest, ACloseRequestWaitsForTheFirstWindow) {
  host::RequestEnd(SIGTERM);
  Pump();
  EXPECT_TRUE(host::EndRequested());
  EXPECT_EQ(host::EndSignal(), SIGTERM);
  HWND hwnd = Make();
  ASSERT_NE(hwnd, nullptr);
  g_messages.clear();
  Pump();
  EXPECT_EQ(std::count(g_messages.begin(), g_messages.end(), static_cast<UINT>(WM_CLOSE)), 1);
  EXPECT_FALSE(IsWindow(hwnd));

  host::RequestEnd(SIGINT);
  EXPECT_EQ(host::EndSignal(), SIGTERM) << "the first signal is the one kept";
}

// A dialog shown through a child process ends when the end is asked for:
// a program the host ran by SIGTERM, a fork of ours (SDL's message box,
// which has our handlers) by SIGKILL. Without a request it is left alone.
TEST_F(EndRequestTest, TheDialogsChildProcessEndsWithTheRequest) {
  for (const bool forked : {false, true}) {
    SCOPED_TRACE(forked ? "a fork of the program" : "another program");
    host::ResetEndRequest();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (forked) {
        // As a fork that caught the end signals would: it stays.
        signal(SIGTERM, SIG_IGN);
        for (;;) pause();
      }
      execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    {
      const host::DialogProcessWatch watch(forked ? 0 : child);
      usleep(100000);
      ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "it ended without a request";
      host::RequestEnd(SIGTERM);
      EXPECT_LT(EndsWithin(child, 2000, &status), 1000);
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), forked ? SIGKILL : SIGTERM);
  }
}

// Once the end is asked for, SDL's next try at showing a box (a fork, as
// its boxes and zenity's are) ends by itself at once rather than waiting
// for the watch to find it; forks made without a watched dialog are left be.
TEST_F(EndRequestTest, AForkForAFurtherBoxEndsAtOnceAfterTheRequest) {
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "a dialog watched" : "no dialog watched");
    host::ResetEndRequest();
    // The watch's dialog is a process of its own, so that the watch ends
    // that one and never races the fork below for its end.
    const pid_t dialog = fork();
    ASSERT_GE(dialog, 0);
    if (dialog == 0) {
      usleep(3000000);
      _exit(0);
    }
    std::optional<host::DialogProcessWatch> watch;
    if (watched) watch.emplace(dialog);
    host::RequestEnd(SIGTERM);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      usleep(3000000);
      _exit(0);
    }
    int status = 0;
    const long waited = EndsWithin(child, watched ? 2000 : 300, &status);
    watch.reset();
    kill(dialog, SIGKILL);
    waitpid(dialog, nullptr, 0);
    if (watched) {
      EXPECT_LT(waited, 1000);
      ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
      EXPECT_EQ(WEXITSTATUS(status), 1);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status)) << "it ended by itself: status " << status;
    }
  }
  host::ResetEndRequest();
}

// During the start-up a signal ends the process at once, whatever the
// start-up is busy with (here a step that never looks at the request): with
// code 0, or with 1 when a fault had asked for the end before it (another
// program destroyed the window while the start-up waited on the X server).
// Once the program ends by closing, the signal only asks, and the program
// ends its own way (here with code 3).
TEST_F(EndRequestTest, ASignalEndsTheStartUpAtOnceAndLaterOnlyAsks) {
  struct Case {
    const char* name;
    bool started;
    bool fault;
    int code;
  };
  const Case cases[] = {
      {"during the start-up", false, false, 0},
      {"during the start-up, after a fault", false, true, 1},
      {"after the start-up", true, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      host::CatchEndSignals();
      if (c.started) host::EndByClosingFromNow();
      if (c.fault) host::RequestEndForFault();
      [[maybe_unused]] const ssize_t written = write(ready[1], "r", 1);
      for (int i = 0; i < 300; ++i) {
        if (c.started && host::EndRequested()) _exit(3);
        usleep(10000);
      }
      _exit(4);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGTERM), 0);
    int status = 0;
    EXPECT_LT(EndsWithin(child, 2000, &status), 1000);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.code);
  }
}

}  // namespace
