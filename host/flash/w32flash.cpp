/*
 * Runs movies inside a control window and tells the program about them through one listener
 * callback per control. WM_CREATE makes a Control and puts it into g_controls, where the window
 * procedure and the FPC functions look it up. Loading fills a layer, playing marks it as running,
 * and a timer message then moves the running layers on, sends what each entered frame holds and
 * delivers answers that calls of the program have queued. A listener may load movies, call
 * functions or destroy the window while it is being notified, so handlers hold the Control by
 * shared pointer and look at its state again after a notification.
 */
#include "host/flash/w32flash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/test/w32test_flash.h"
#include "host/files/w32filemap.h"
#include "host/flash/w32flash_movie.h"
#include "host/system/w32time.h"

namespace {

constexpr char kClassName[] = "FlashPlayerControl";
// The control's own timer message, and how often its timelines and pending
// answers are looked at.
constexpr UINT kTickMessage = 0x1600;
// Due times are kept apart from the tick, so frames shorter than it still play: 1 ms frames
// advance about ten at a time.
constexpr DWORD kTickMs = 10;
// A timeline far behind (the program was stopped in a debugger, say) catches
// up at most this many frames at once and drops the rest of the backlog.
constexpr int kMaxFramesPerTick = 64;

// `playing` is set only for a movie with at least one frame, and the stepping code indexes
// `frames` relying on that.
struct Layer {
  host::FlashMovie movie;
  uint64_t generation = 0;  // tells a movie from the one loaded after it
  bool playing = false;
  bool started = false;  // a frame has been entered
  size_t frame = 0;
  uint64_t nextMs = 0;  // when the next frame is due
};

// The texts have the call's arguments filled in already, so an answer is still sent after its
// movie was replaced.
struct Answer {
  uint64_t dueMs;
  std::string command;
  std::string argument;
};

struct Control {
  HWND hwnd = nullptr;
  FPCListener listener = nullptr;
  LPARAM param = 0;
  // The ascending order matters: drawing runs from the lowest layer up, the function search from
  // the highest down.
  std::map<int, Layer> layers;
  std::vector<Answer> answers;  // in the order they fall due
  std::string returnValue;
  bool timerOn = false;
  bool destroyed = false;
};
using ControlPtr = std::shared_ptr<Control>;

// Main thread only, like the windows.
std::map<HWND, ControlPtr> g_controls;
std::vector<w32test::FlashRequest> g_log;
// Counts over all controls and is raised before use, so a loaded movie never has generation 0 and
// no two loads share a number.
uint64_t g_generation = 0;

uint64_t NowMs() { return host::NowNanoseconds() / 1000000u; }

// The log is for tests; in a long game it keeps only the recent requests.
constexpr size_t kLogLimit = 4096;

// At 4096 entries the older 2048 go at once, so the entries are moved down once in 2048 requests
// and not at each one.
void Log(HWND control, const char* kind, std::string text, bool ok) {
  if (g_log.size() == kLogLimit) g_log.erase(g_log.begin(), g_log.begin() + kLogLimit / 2);
  g_log.push_back(w32test::FlashRequest{control, kind, std::move(text), ok});
}

ControlPtr Find(HWND hwnd) {
  auto it = g_controls.find(hwnd);
  return it == g_controls.end() ? nullptr : it->second;
}

// Sends one notification; false when the listener destroyed the control.
bool Notify(const ControlPtr& c, UINT code, LONG_PTR f1, LONG_PTR f2 = 0, LONG_PTR f3 = 0, LONG_PTR f4 = 0) {
  if (c->listener != nullptr) {
    FPCNotification record{NMHDR{c->hwnd, 0, code}, f1, f2, f3, f4};
    c->listener(c->hwnd, c->param, &record.hdr);
  }
  // The caller's shared pointer keeps `c` readable here even when the listener destroyed the
  // window and WM_DESTROY took it out of g_controls.
  return !c->destroyed;
}

// The listener gets pointers into these strings, so the caller must own copies that no reload or
// new answer can touch during the call.
bool SendFSCommand(const ControlPtr& c, const std::string& command, const std::string& argument) {
  return Notify(c, FPCN_FSCOMMAND, reinterpret_cast<LONG_PTR>(command.c_str()),
                reinterpret_cast<LONG_PTR>(argument.c_str()));
}

bool SendCall(const ControlPtr& c, const std::string& request) {
  // Without this, a listener that sets no return value would seem to give the reply of the call
  // before.
  c->returnValue.clear();
  return Notify(c, FPCN_FLASHCALL, reinterpret_cast<LONG_PTR>(request.c_str()));
}

bool SendUpdateRect(const ControlPtr& c) {
  RECT client{};
  GetClientRect(c->hwnd, &client);
  return Notify(c, FPCN_UPDATERECT, client.left, client.top, client.right, client.bottom);
}

bool NeedsTimer(const Control& c) {
  if (!c.answers.empty()) return true;
  return std::any_of(c.layers.begin(), c.layers.end(), [](const auto& l) { return l.second.playing; });
}

// Acts only on a change, so it may be called after anything that touches layers or answers without
// restarting a running timer.
void UpdateTimer(Control& c) {
  // A destroyed control never needs the timer; otherwise a tick whose listener closed the window
  // could start it again.
  const bool needed = !c.destroyed && NeedsTimer(c);
  if (needed == c.timerOn) return;
  c.timerOn = needed;
  if (needed) {
    host::SetWindowTimer(c.hwnd, kTickMessage, kTickMs);
  } else {
    host::KillWindowTimer(c.hwnd, kTickMessage);
  }
}

// Sends what the frame holds. The listener may load another movie into the
// layer, so the actions are copied first; false when it destroyed the control
// or replaced the layer's movie.
bool EnterFrame(const ControlPtr& c, int number, const host::FlashFrame& frame) {
  const std::vector<host::FlashAction> actions = frame.actions;
  // Taken before the first notification. If a listener answers an action of generation 5 by
  // loading this layer again, the layer then has a higher number and the remaining old actions are
  // dropped. `frame` may be gone by then and must not be read after this point.
  const uint64_t generation = c->layers[number].generation;
  if (!SendUpdateRect(c)) return false;
  for (const host::FlashAction& action : actions) {
    const bool alive = action.kind == host::FlashAction::kCall
                           ? SendCall(c, action.request)
                           : SendFSCommand(c, action.command, action.argument);
    if (!alive) return false;
    auto it = c->layers.find(number);
    if (it == c->layers.end() || it->second.generation != generation) return false;
  }
  return true;
}

// Moves the layer to its next frame; false at the end of a movie that does
// not loop.
bool StepLayer(Layer& layer) {
  // The first step enters frame 0 and does not move past it. A movie of two frames without loop
  // gives 0, then 1, then false once the second frame's time is up; `frame` stays at 1, so that
  // picture remains shown.
  if (!layer.started) {
    layer.started = true;
    layer.frame = 0;
  } else if (layer.frame + 1 < layer.movie.frames.size()) {
    ++layer.frame;
  } else if (layer.movie.loop) {
    layer.frame = 0;
  } else {
    layer.playing = false;
    return false;
  }
  return true;
}

// Enters every frame due by `now`. A started layer due at 1000 with frames of 100 ms, looked at at
// 1250, enters three frames and is next due at 1300.
void AdvanceLayer(const ControlPtr& c, int number, uint64_t now) {
  for (int steps = 0;; ++steps) {
    // Looked up anew in each round, because the notification of the round before may have changed
    // the layer.
    auto it = c->layers.find(number);
    if (it == c->layers.end()) return;
    Layer& layer = it->second;
    if (!layer.playing || now < layer.nextMs) return;
    if (steps == kMaxFramesPerTick) {
      layer.nextMs = now + layer.movie.frames[layer.frame].durationMs;
      return;
    }
    if (!layer.started) layer.nextMs = now;  // the timeline counts from its first frame
    if (!StepLayer(layer)) return;
    // Added to the due time and not to `now`, so late ticks do not add up. It must come before
    // EnterFrame, after which the layer may hold another movie.
    layer.nextMs += layer.movie.frames[layer.frame].durationMs;
    if (!EnterFrame(c, number, layer.movie.frames[layer.frame])) return;
  }
}

void DeliverAnswers(const ControlPtr& c, uint64_t now) {
  while (!c->destroyed && !c->answers.empty() && c->answers.front().dueMs <= now) {
    // Taken out of the queue before it is sent: the listener may call a function that inserts
    // answers, which would move or invalidate the front element.
    Answer answer = std::move(c->answers.front());
    c->answers.erase(c->answers.begin());
    SendFSCommand(c, answer.command, answer.argument);
  }
}

void Tick(const ControlPtr& c) {
  const uint64_t now = NowMs();
  std::vector<int> numbers;
  // The numbers are copied first, so a layer that a listener adds during this tick waits for the
  // next one.
  for (const auto& entry : c->layers) numbers.push_back(entry.first);
  for (int number : numbers)
    if (!c->destroyed) AdvanceLayer(c, number, now);
  DeliverAnswers(c, now);
  UpdateTimer(*c);
}

bool LoadLayer(const ControlPtr& c, int layer, const char* data, size_t size, const std::string& folder) {
  // Read into a local movie, so a failed load leaves the layer's present movie untouched and
  // playing.
  host::FlashMovie movie;
  std::string error;
  if (layer < 0 || !host::ParseFlashMovie(data, size, &movie, &error) ||
      !host::LoadFlashPictures(&movie, folder, &error)) {
    // Movies are files a person may edit: say what is wrong with one.
    if (!error.empty()) std::fprintf(stderr, "host: movie not loaded: %s\n", error.c_str());
    return false;
  }
  Layer& slot = c->layers[layer];
  // Clears `playing` too, so a newly loaded movie stands still until the next FPCM_PLAY, even if
  // the one before it was running.
  slot = Layer{};
  slot.movie = std::move(movie);
  slot.generation = ++g_generation;
  UpdateTimer(*c);
  return true;
}

// "movies/intro.xml" gives "movies"; a bare "intro.xml" gives an empty folder, which makes picture
// names relative to the working folder.
std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

LRESULT LoadMovieMessage(const ControlPtr& c, FPCLoadMovieRecord* record) {
  const std::string path = record->path != nullptr ? record->path : "";
  std::vector<uint8_t> bytes;
  // The upper bound keeps the cast to int exact; negative layers are refused in LoadLayer.
  const bool ok = record->layer <= 0x7FFFFFFF && host::ReadFileBytes(path.c_str(), &bytes) &&
                  LoadLayer(c, static_cast<int>(record->layer), reinterpret_cast<const char*>(bytes.data()),
                            bytes.size(), FolderOf(path));
  record->result = ok ? 0 : E_FAIL;
  Log(c->hwnd, "load", path, ok);
  return 0;
}

LRESULT PlayMessage(const ControlPtr& c, FPCPlayRecord* record) {
  const uint64_t now = NowMs();
  for (auto& [number, layer] : c->layers) {
    // A running layer goes on undisturbed, while one that stopped at its end starts over from
    // frame 0. Nothing is sent from here; the first frame is entered by a later tick.
    if (layer.playing || layer.movie.frames.empty()) continue;
    layer.playing = true;
    layer.started = false;
    layer.nextMs = now;
  }
  const bool ok = !c->layers.empty();
  record->result = ok ? 0 : E_FAIL;
  Log(c->hwnd, "play", "", ok);
  UpdateTimer(*c);
  return 0;
}

HBITMAP RenderFrame(const Control& c) {
  RECT client{};
  if (c.layers.empty() || !GetClientRect(c.hwnd, &client) || client.right <= 0 || client.bottom <= 0)
    return nullptr;
  BITMAPINFO info{};
  info.bmiHeader =
      BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), client.right, client.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(GetDC(nullptr), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return nullptr;
  // Four bytes a pixel keep each row a multiple of four bytes, so the rows need no padding.
  const int pitch = client.right * 4;
  for (const auto& [number, layer] : c.layers) {
    if (layer.movie.frames.empty()) continue;
    // A movie that is loaded but not yet started shows its first frame.
    const size_t frame = layer.started ? layer.frame : 0;
    const host::FlashPicture& picture = layer.movie.pictures[frame];
    host::DrawFlashFrame(layer.movie.frames[frame], &picture, static_cast<uint8_t*>(bits), client.right,
                         client.bottom, pitch);
  }
  return bitmap;
}

LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) {
    auto c = std::make_shared<Control>();
    c->hwnd = hwnd;
    g_controls[hwnd] = c;
    return 0;
  }
  // This copy keeps the Control alive until the message is handled, even if a nested WM_DESTROY
  // erases the map entry.
  ControlPtr c = Find(hwnd);
  if (c == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_DESTROY:
      host::KillWindowTimer(hwnd, kTickMessage);
      c->destroyed = true;
      g_controls.erase(hwnd);
      return 0;
    case kTickMessage:
      Tick(c);
      return 0;
    case FPCM_LOADMOVIE:
      return LoadMovieMessage(c, reinterpret_cast<FPCLoadMovieRecord*>(lparam));
    case FPCM_PLAY:
      return PlayMessage(c, reinterpret_cast<FPCPlayRecord*>(lparam));
    case FPCM_GETFRAMEBITMAP:
      reinterpret_cast<FPCFrameRecord*>(lparam)->bitmap = RenderFrame(*c);
      return 0;
    default:
      return DefWindowProcA(hwnd, message, wparam, lparam);
  }
}

bool IsMarkerFile(const char* bytes, DWORD size) {
  const size_t length = std::strlen(kFlashPlayerMarker);
  if (bytes == nullptr || size < length || std::memcmp(bytes, kFlashPlayerMarker, length) != 0) return false;
  // The marker must be a whole line: followed by "\n", "\r\n" or the end of the data it passes,
  // followed by another digit it does not.
  return size == length || bytes[length] == '\n' ||
         (bytes[length] == '\r' && size > length + 1 && bytes[length + 1] == '\n');
}

// The function of that name in the highest layer that has it.
const host::FlashFunction* FindFunction(const Control& c, const std::string& name) {
  // The pointer leads into the layer's movie and is valid only until that layer is loaded again.
  for (auto it = c.layers.rbegin(); it != c.layers.rend(); ++it)
    if (const host::FlashFunction* f = it->second.movie.FindFunction(name)) return f;
  return nullptr;
}

void ScheduleAnswers(Control& c, const host::FlashFunction& function, const std::vector<std::string>& args) {
  const uint64_t due = NowMs() + function.delayMs;
  // Searching for a strictly later time keeps equal times in call order: with 500 and 700 waiting,
  // a new answer due at 500 goes between them.
  auto at =
      std::find_if(c.answers.begin(), c.answers.end(), [due](const Answer& a) { return a.dueMs > due; });
  for (const host::FlashAction& action : function.answers) {
    // Inserting may move the elements, so `at` is taken from the result; stepping past it keeps
    // the function's own answers in order.
    at = c.answers.insert(at, Answer{due, host::SubstituteArguments(action.command, args, false),
                                     host::SubstituteArguments(action.argument, args, false)});
    ++at;
  }
  UpdateTimer(c);
}

HRESULT CallFunction(Control& c, LPCSTR request, LPSTR reply, DWORD* reply_size) {
  host::FlashInvoke invoke;
  if (!host::ParseFlashInvoke(request, &invoke)) return E_FAIL;
  const host::FlashFunction* function = FindFunction(c, invoke.name);
  if (function == nullptr) return E_FAIL;
  const std::string result = host::SubstituteArguments(function->result, invoke.arguments, true);
  if (reply == nullptr || reply_size == nullptr) return E_INVALIDARG;
  // Counts the terminator: the 12 characters of "<undefined/>" need 13 bytes.
  const DWORD needed = static_cast<DWORD>(result.size() + 1);
  const bool fits = *reply_size >= needed;
  *reply_size = needed;
  // Leaves before anything is scheduled, so a caller that asks again with a larger buffer gets the
  // function's answers once.
  if (!fits) return E_FAIL;
  std::memcpy(reply, result.c_str(), needed);
  ScheduleAnswers(c, *function, invoke.arguments);
  return S_OK;
}

}  // namespace

BOOL RegisterFlashWindowClassEx(LPCVOID image, DWORD size) {
  bool ok = IsMarkerFile(static_cast<const char*>(image), size);
  if (ok) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = kClassName;
    // Cleared first, so that an ERROR_ALREADY_EXISTS left by an earlier call cannot pass for a
    // successful registration.
    SetLastError(ERROR_SUCCESS);
    ok = RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
  } else {
    SetLastError(ERROR_BAD_FORMAT);
  }
  Log(nullptr, "register", "", ok);
  return ok ? TRUE : FALSE;
}

BOOL FPCSetEventListener(HWND control, FPCListener listener, LPARAM param) {
  ControlPtr c = Find(control);
  if (c != nullptr) {
    c->listener = listener;
    c->param = param;
  }
  Log(control, "listener", listener != nullptr ? "set" : "removed", c != nullptr);
  return c != nullptr ? TRUE : FALSE;
}

BOOL FPCLoadMovieFromMemory(HWND control, int layer, LPCVOID data, DWORD size) {
  ControlPtr c = Find(control);
  const bool ok =
      c != nullptr && data != nullptr && LoadLayer(c, layer, static_cast<const char*>(data), size, "");
  Log(control, "load", "", ok);
  return ok ? TRUE : FALSE;
}

HRESULT FPCCallFunctionA(HWND control, LPCSTR request, LPSTR reply, DWORD* reply_size) {
  ControlPtr c = Find(control);
  const HRESULT result = c != nullptr ? CallFunction(*c, request, reply, reply_size) : E_FAIL;
  Log(control, "call", request != nullptr ? request : "", SUCCEEDED(result));
  return result;
}

// Takes effect only while a FPCN_FLASHCALL is being notified, since the next call clears the value
// first. A null `value` counts as empty.
HRESULT FPCSetReturnValueA(HWND control, LPCSTR value) {
  ControlPtr c = Find(control);
  if (c != nullptr) c->returnValue = value != nullptr ? value : "";
  Log(control, "return", value != nullptr ? value : "", c != nullptr);
  return c != nullptr ? S_OK : E_FAIL;
}

namespace w32test {

std::vector<FlashRequest> FlashRequests() { return g_log; }

void ResetFlash() {
  // Marked before the map is emptied, so code still holding one of these controls stops sending.
  for (auto& [hwnd, c] : g_controls) c->destroyed = true;
  g_controls.clear();
  g_log.clear();
}

bool FlashNotify(HWND control, UINT code, LONG_PTR f1, LONG_PTR f2, LONG_PTR f3, LONG_PTR f4) {
  ControlPtr c = Find(control);
  if (c == nullptr) return false;
  Notify(c, code, f1, f2, f3, f4);
  return true;
}

// An empty result can mean no control, a control destroyed during the call, or a listener that
// gave no value.
std::string FlashInjectCall(HWND control, const char* request) {
  ControlPtr c = Find(control);
  if (c == nullptr || !SendCall(c, request)) return std::string();
  return c->returnValue;
}

}  // namespace w32test
