#include "host/shell/w32msgbox.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>

#include "host/shell/BoxTextWrap.h"
#include "host/shell/XMessageBox.h"
#include "host/test/w32test_msgbox.h"
#include "host/window/EndRequest.h"
#include "host/window/w32queue.h"
#include "host/window/w32wndinternal.h"

namespace {

constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kSupportedFlags = kIconMask | MB_SYSTEMMODAL | MB_TASKMODAL | MB_SETFOREGROUND;
// The longest line of SDL's box, in columns, where the host's own cannot be
// shown (no X display): SDL's box is as wide as its longest line. Its font
// (X's fixed font, 12 point) draws 7 pixels a character, and the box adds
// 30 pixels around the text: 64 characters make a box about 480 pixels
// wide, the centre of an 800x600 screen, with room to spare where a desktop
// gives the box a wider font. A Chinese letter, about 17 pixels wide, counts
// two columns: 32 of them make a box of about 570 pixels.
constexpr size_t kBoxColumns = 64;

struct BoxState {
  std::mutex mutex;  // guards the members below
  std::vector<w32test::MessageBoxRecord> records;
  w32test::MessageBoxResponder responder;
  std::mutex showing;  // held while a real box is open, one at a time
};

std::atomic<host::MessageBoxStandIn> g_stand_in{nullptr};

BoxState& State() {
  static BoxState state;
  return state;
}

bool IsSupported(UINT flags) {
  const UINT icon = flags & kIconMask;
  return (flags & ~kSupportedFlags) == 0 &&
         (icon == 0 || icon == MB_ICONERROR || icon == MB_ICONWARNING || icon == MB_ICONINFORMATION);
}

// The log holds one box per line: flags, owner, caption and text separated by
// tabs, with backslash, tab, CR and LF escaped so a line is always one box.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

// One write per line on a file opened for appending, so boxes from several
// threads or processes never interleave within a line.
void AppendToLog(const w32test::MessageBoxRecord& box) {
  const char* path = std::getenv("QUORVEL_MSGBOX_LOG");
  if (path == nullptr || *path == '\0') return;
  char head[64];
  std::snprintf(head, sizeof head, "%08x\t%jx\t", box.flags,
                static_cast<uintmax_t>(reinterpret_cast<uintptr_t>(box.owner)));
  const std::string line = head + Escape(box.caption) + "\t" + Escape(box.text) + "\n";
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    std::fprintf(stderr, "host: cannot write the message-box log %s\n", path);
  ::close(fd);
}

int AnswerFromScript(const w32test::MessageBoxRecord& box) {
  w32test::MessageBoxResponder responder;
  {
    std::lock_guard<std::mutex> lock(State().mutex);
    State().records.push_back(box);
    responder = State().responder;
  }
  return responder ? responder(box) : IDOK;
}

// SDL may show its boxes through zenity, which, with no display to open,
// ends as if the box had been closed: the text would be lost.
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

host::BoxIcon IconOf(UINT flags) {
  switch (flags & kIconMask) {
    case MB_ICONERROR:
      return host::biError;
    case MB_ICONWARNING:
      return host::biWarning;
    case MB_ICONINFORMATION:
      return host::biInformation;
    default:
      return host::biNone;
  }
}

// SDL's icons: no icon is not among them.
Uint32 SdlIcon(host::BoxIcon icon) {
  switch (icon) {
    case host::biError:
      return SDL_MESSAGEBOX_ERROR;
    case host::biWarning:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

// SDL's own box, where the host's cannot be shown (Wayland alone, or no
// installed face).
bool ShowSdlBox(const w32test::MessageBoxRecord& box, SDL_Window* parent) {
  const SDL_MessageBoxButtonData ok{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
  const std::string wrapped = host::WrapBoxText(box.text, kBoxColumns);
  const SDL_MessageBoxData data{
      SdlIcon(IconOf(box.flags)), parent, box.caption.c_str(), wrapped.c_str(), 1, &ok, nullptr};
  int pressed = IDOK;
  return SDL_ShowMessageBox(&data, &pressed) == 0;
}

// The box stands above the program's window (full screen included) as a
// dialog of that window: the host's own, else SDL's.
int ShowToPerson(const w32test::MessageBoxRecord& box) {
  std::lock_guard<std::mutex> lock(State().showing);
  SDL_Window* parent = HasDisplay() ? host::BeginOwnDialog(box.owner) : nullptr;
  bool answered = false;
  if (HasDisplay()) {
    const host::DialogProcessWatch watch(0, parent);
    const host::XBoxEnd end = host::ShowXMessageBox(parent, box.caption, box.text, IconOf(box.flags));
    answered = end == host::xbAnswered || (end == host::xbNotShown && ShowSdlBox(box, parent));
  }
  // A box that a fault's end closed (its window destroyed) leaves the
  // fault's one line alone on stderr.
  if (!answered && host::EndExitCode() == 0)
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
  if (HasDisplay()) host::EndOwnDialog(parent);
  return IDOK;  // the only button; closing the box counts as pressing it
}

}  // namespace

void host::SetMessageBoxStandIn(MessageBoxStandIn standIn) { g_stand_in = standIn; }

bool host::DialogsAreScripted() {
  const char* headless = std::getenv("QUORVEL_HEADLESS");
  return headless != nullptr && *headless != '\0' && std::strcmp(headless, "0") != 0;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!IsSupported(type)) {
    HostUnsupported("MessageBoxA", "flags");
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const w32test::MessageBoxRecord box{owner, caption != nullptr ? caption : "Error",
                                      text != nullptr ? text : "", type};
  if (const host::MessageBoxStandIn standIn = g_stand_in.load()) {
    standIn(box.caption.c_str(), box.text.c_str());
    return IDOK;
  }
  AppendToLog(box);
  if (host::DialogsAreScripted()) return AnswerFromScript(box);
  // The program is ending: nobody is there to close a box.
  if (host::EndRequested()) {
    std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
    return IDOK;
  }
  return ShowToPerson(box);
}

std::vector<w32test::MessageBoxRecord> w32test::MessageBoxes() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().records;
}

void w32test::SetMessageBoxResponder(MessageBoxResponder responder) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().responder = std::move(responder);
}

void w32test::ResetMessageBoxes() {
  g_stand_in = nullptr;
  std::lock_guard<std::mutex> lock(State().mutex);
  State().records.clear();
  State().responder = nullptr;
}

std::vector<w32test::MessageBoxRecord> w32test::ReadMessageBoxLog(const std::string& path) {
  std::vector<MessageBoxRecord> boxes;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab1 = line.find('\t');
    const size_t tab2 = line.find('\t', tab1 + 1);
    const size_t tab3 = line.find('\t', tab2 + 1);
    if (tab1 == std::string::npos || tab2 == std::string::npos || tab3 == std::string::npos) continue;
    MessageBoxRecord box;
    box.flags = static_cast<UINT>(std::strtoul(line.substr(0, tab1).c_str(), nullptr, 16));
    box.owner = reinterpret_cast<HWND>(
        static_cast<uintptr_t>(std::strtoull(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str(), nullptr, 16)));
    box.caption = Unescape(line.substr(tab2 + 1, tab3 - tab2 - 1));
    box.text = Unescape(line.substr(tab3 + 1));
    boxes.push_back(box);
  }
  return boxes;
}
