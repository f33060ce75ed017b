#include "platform/files/DamagedFile.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <set>

#include "host/files/w32file.h"
#include "host/window/EndRequest.h"
#include "host/window/w32queue.h"
#include "platform/files/PlatformUtils.h"

namespace {

// Set by the first report; `ended` once its box is closed (AlertBox is quiet
// from then on).
std::atomic<bool> claimed{false};
std::atomic<bool> ended{false};
// The files warned about, under their mutex.
std::mutex warnedMutex;
std::set<std::string> warned;

// Claims the one box; false (and the text printed) when a report came first.
bool ClaimBox(const std::string& text) {
  if (!claimed.exchange(true)) return true;
  std::fprintf(stderr, "Alert: %s\n", text.c_str());
  return false;
}

// Whether this report showed the box.
bool ShowOnce(const std::string& text) {
  if (!ClaimBox(text)) return false;
  AlertBox(text.c_str());
  ended = true;
  return true;
}

}  // namespace

std::string DamagedFileText(const char* path, const char* first) {
  std::string text;
  if (first != nullptr && *first != '\0') text = std::string(first) + "\n\n";
  std::string file = host::AbsolutePath(host::NormalizePath(path != nullptr ? path : ""));
  for (size_t twice = file.find("//"); twice != std::string::npos; twice = file.find("//", twice))
    file.erase(twice, 1);
  return text + "The game's file\n" + file + "\nis missing or damaged. Please reinstall the game.";
}

void ReportDamagedFile(const char* path, const char* first) {
  if (ShowOnce(DamagedFileText(path, first))) PostQuitMessage(0);
}

void EndForDamagedFile(const char* path, const char* first, int code) {
  ShowOnce(DamagedFileText(path, first));
  // Not exit(): static destructors would run while the sound's threads may
  // still wait on what they destroy.
  host::EndProcessNow(code);
}

void WarnDamagedFile(const char* path, const char* first) {
  const std::string text = DamagedFileText(path, first);
  bool fresh = false;
  {
    std::lock_guard<std::mutex> lock(warnedMutex);
    fresh = warned.insert(text).second;
  }
  if (fresh && !claimed) AlertBox(text.c_str());
}

bool IsEndingForDamagedFile() { return ended; }

void ForgetDamagedFileReport() {
  claimed = false;
  ended = false;
  std::lock_guard<std::mutex> lock(warnedMutex);
  warned.clear();
}
