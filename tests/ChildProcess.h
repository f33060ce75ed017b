#pragma once
// Processes for tests of what the program does about other processes: one
// that keeps running while the test needs it, and the number of one that has
// ended.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel_test {

inline pid_t Spawn(const char* program, const char* argument) {
  pid_t pid = -1;
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
  char* const envp[] = {nullptr};
  return posix_spawn(&pid, program, nullptr, nullptr, argv, envp) == 0 ? pid : -1;
}

// A process that sleeps until the object goes, then is ended and reaped.
class RunningProcess {
 public:
  RunningProcess() : pid_(Spawn("/bin/sleep", "600")) {}
  ~RunningProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// A process that has ended but is not reaped yet (a zombie) until the
// object goes.
class EndedProcess {
 public:
  EndedProcess() : pid_(Spawn("/bin/true", nullptr)) {
    siginfo_t info{};
    if (pid_ > 0) waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
  }
  ~EndedProcess() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  EndedProcess(const EndedProcess&) = delete;
  EndedProcess& operator=(const EndedProcess&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// The number of a process that has ended and been reaped.
inline pid_t GonePid() {
  const pid_t pid = Spawn("/bin/true", nullptr);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace quorvel_test
