#include "host/window/EndRequest.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "host/window/XWindowEndWatch.h"
#include "host/window/w32wndinternal.h"
#include "host/window/w32xwait.h"

namespace host {

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler stores into these");

std::atomic<bool> g_end_requested{false};
std::atomic<int> g_end_signal{0};
std::atomic<bool> g_end_for_fault{false};
// A pipe that becomes readable with the first request and stays so (it is
// never read): the watches of dialogs poll its read end.
std::atomic<int> g_end_read{-1};
std::atomic<int> g_end_write{-1};

// Whether a signal ends the process at once: so during the start-up, until
// the program takes the end by closing; once a signal has taken the quick
// end, the program waits for it.
enum Ending : int { kEndAtOnce, kEndingAtOnce, kEndByClosing };
std::atomic<int> g_ending{kEndByClosing};

void OnEndSignal(int signal) {
  int at_once = kEndAtOnce;
  if (g_ending.compare_exchange_strong(at_once, kEndingAtOnce)) ::_exit(g_end_for_fault.load() ? 1 : 0);
  const int saved_errno = errno;
  RequestEnd(signal);
  errno = saved_errno;
}

// The name the kernel gives a process: its program's, kept across a fork.
std::string ProcessName(const char* stat_path, pid_t* parent) {
  char text[512];
  const int fd = ::open(stat_path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::string();
  const ssize_t got = ::read(fd, text, sizeof text - 1);
  ::close(fd);
  if (got <= 0) return std::string();
  text[got] = '\0';
  // "pid (name) state ppid ...": the name may hold spaces and parentheses.
  const char* open = std::strchr(text, '(');
  const char* close = std::strrchr(text, ')');
  if (open == nullptr || close == nullptr || close < open) return std::string();
  char state = 0;
  int ppid = 0;
  if (std::sscanf(close + 1, " %c %d", &state, &ppid) != 2) return std::string();
  if (parent != nullptr) *parent = ppid;
  return std::string(open + 1, close);
}

// SDL shows a message box from a fork of the program, or (before its video
// has started) through zenity, and waits for it without end; either is our
// child, named as we are or "zenity". SIGKILL, because a copy of ours
// caught SIGTERM as we do.
void KillForkedDialogs() {
  const std::string own = ProcessName("/proc/self/stat", nullptr);
  if (own.empty()) return;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return;
  const pid_t self = ::getpid();
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    pid_t parent = 0;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    const std::string name = ProcessName(path.c_str(), &parent);
    if (parent == self && (name == own || name == "zenity")) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
  ::closedir(proc);
}

// Waits, beside the dialog, for the dialog's end or the program's, and for
// the news of the owner's end; once the program is to end, ends the
// dialog's process, again every 50 ms in case the process was not there
// yet. Says it has started before it waits.
void WatchDialog(pid_t child, int done, XWindowEndWatch* owner, std::promise<void>* started) {
  pollfd fds[3] = {{done, POLLIN, 0}, {g_end_read.load(), POLLIN, 0}, {owner->Descriptor(), POLLIN, 0}};
  started->set_value();
  // The watch's start may have read news into Xlib's queue, where no poll
  // of the connection sees it.
  owner->ReadNews();
  for (;;) {
    const bool ending = EndRequested();
    const int ready = ::poll(fds, ending ? 1 : 3, ending ? 50 : -1);
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) return;
    if (ready < 0 && errno != EINTR) return;
    // A connection the server closed is news too: reading it meets the
    // loss, which asks for the end (XDisplayClose.h), so it is polled no
    // more.
    if (!ending && ready > 0 && fds[2].revents != 0) owner->ReadNews();
    if (!EndRequested()) continue;
    if (child > 0)
      ::kill(child, SIGTERM);
    else
      KillForkedDialogs();
  }
}

// The dialogs being watched now. SDL shows a box from a fork of the program,
// and when that fork ends without an answer (the watch ended it) it tries
// its next way, each again a fork: another box, zenity. Such a fork made
// once the end is asked for ends at once, so that no further box holds the
// end up.
std::atomic<int> g_watched_dialogs{0};
void EndLaterDialogForks() {
  if (g_end_requested.load() && g_watched_dialogs.load() > 0) ::_exit(1);
}

// Made before the handler or a watch may need it, never by the handler.
void MakeEndPipe() {
  static std::once_flag once;
  std::call_once(once, [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_end_read = fds[0];
    g_end_write = fds[1];
  });
}

}  // namespace

void CatchEndSignals() {
  MakeEndPipe();
  // The wake of the input wait is made now: the handler must not be the
  // first to ask for it.
  WakeInputWait();
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  g_ending = kEndAtOnce;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void EndByClosingFromNow() {
  int at_once = kEndAtOnce;
  if (g_ending.compare_exchange_strong(at_once, kEndByClosing) || at_once == kEndByClosing) return;
  // Another thread's handler is ending the process.
  for (;;) ::pause();
}

bool EndRequested() { return g_end_requested.load(); }

int EndDescriptor() {
  MakeEndPipe();
  return g_end_read.load();
}
int EndSignal() { return g_end_signal.load(); }
int EndExitCode() { return g_end_for_fault.load() ? 1 : 0; }

void RequestEnd(int signal) {
  int none = 0;
  g_end_signal.compare_exchange_strong(none, signal);
  g_end_requested = true;
  RequestCloseAll();
  const int fd = g_end_write.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  WakeInputWait();
}

void RequestEndForFault() {
  g_end_for_fault = true;
  RequestEnd(0);
}

void EndProcessNow(int code) {
  std::fflush(nullptr);
  ::_exit(code);
}

void ResetEndRequest() {
  g_end_requested = false;
  g_end_signal = 0;
  g_end_for_fault = false;
  char bytes[64];
  const int fd = g_end_read.load();
  while (fd >= 0 && ::read(fd, bytes, sizeof bytes) > 0) {
  }
}

struct DialogProcessWatch::Watcher {
  explicit Watcher(SDL_Window* owner) : owner(owner) {}
  int done = -1;
  XWindowEndWatch owner;
  std::thread thread;
};

DialogProcessWatch::DialogProcessWatch(pid_t child, SDL_Window* owner) : watcher_(new Watcher(owner)) {
  // A quick end would leave the dialog's process behind.
  EndByClosingFromNow();
  MakeEndPipe();
  static std::once_flag once;
  std::call_once(once, [] { ::pthread_atfork(nullptr, nullptr, EndLaterDialogForks); });
  ++g_watched_dialogs;
  watcher_->done = ::eventfd(0, EFD_CLOEXEC);
  if (watcher_->done < 0) return;
  // The dialog's process may be a fork of this one, made as soon as this
  // returns. A thread still starting may hold the allocator's lock at that
  // instant (the sanitizers' does not survive a fork), and the copy would
  // wait for it for ever: so the thread is running before this returns.
  std::promise<void> started;
  try {
    watcher_->thread = std::thread(WatchDialog, child, watcher_->done, &watcher_->owner, &started);
    started.get_future().wait();
  } catch (const std::system_error&) {
    // Without the watch the dialog only ends when a person closes it.
  }
}

DialogProcessWatch::~DialogProcessWatch() {
  if (watcher_->thread.joinable()) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(watcher_->done, &one, sizeof one);
    watcher_->thread.join();
  }
  if (watcher_->done >= 0) ::close(watcher_->done);
  delete watcher_;
  --g_watched_dialogs;
}

}  // namespace host
