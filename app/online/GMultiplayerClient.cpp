/*
 * Carries out online play by talking to a hosted Flash movie in both directions. Requests are
 * formatted and delivered by Call, whose result says only that the movie took the call. The real
 * answer arrives later through FlashListener as an FSCommand, which OnCall matches by name and
 * passes to the listeners or to the chat input. A file-wide list of client addresses backs IsLive.
 * GAppFlashListener is separate from this exchange and only records the play state and sound
 * number that movies report.
 */
#include "app/online/GMultiplayerClient.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/online/GChatInput.h"
#include "game/field/GShotLog.h"
#include "host/files/w32filemap.h"
#include "platform/flash/FlashInvoke.h"
#include "platform/files/PlatformUtils.h"

namespace {

constexpr int16_t kMovieSide[2] = {800, 600};

// The movie file mapped read-only; nothing when it cannot be opened.
class MappedMovie {
 public:
  // Each step runs only if the one before it worked, so a null view stands for every failure. An
  // empty file ends there too, because Windows refuses to map a file of length 0.
  explicit MappedMovie(const char* path) {
    file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    size = GetFileSize(file, nullptr);
    mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, size, nullptr);
    if (mapping != nullptr) view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  }
  // Releases in the reverse order of opening and skips what was never obtained, so an object whose
  // constructor stopped halfway is cleaned up correctly.
  ~MappedMovie() {
    if (view != nullptr) UnmapViewOfFile(view);
    if (mapping != nullptr) CloseHandle(mapping);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  // A copy would unmap the view and close the handles a second time.
  MappedMovie(const MappedMovie&) = delete;
  MappedMovie& operator=(const MappedMovie&) = delete;

  // Valid only while this object lives; nobody may keep the pointer longer.
  const void* view = nullptr;
  DWORD size = 0;

 private:
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE mapping = nullptr;
};

// The list is built on first use, so it exists even for a client constructed during static
// initialisation. It holds addresses only and owns nothing.
std::vector<const GMultiplayerClient*>& LiveClients() {
  static std::vector<const GMultiplayerClient*> clients;
  return clients;
}

}  // namespace

GMultiplayerClient::GMultiplayerClient() : userName("Anonymous") { LiveClients().push_back(this); }

GMultiplayerClient::~GMultiplayerClient() {
  auto& clients = LiveClients();
  clients.erase(std::remove(clients.begin(), clients.end(), this), clients.end());
}

// Compares addresses and never follows the pointer, so it may be asked about a client that has
// already been destroyed.
bool GMultiplayerClient::IsLive(const GMultiplayerClient* client) {
  const auto& clients = LiveClients();
  return client != nullptr && std::find(clients.begin(), clients.end(), client) != clients.end();
}

// The listener is bound before the player is created, because a command that arrives while it has
// no client is dropped. The log and chat input are stored only after every step has succeeded, so
// a failed start leaves both as they were.
int GMultiplayerClient::Start(GAppWindow* owner, GBitmapStore* store, GHtmlLog* htmlLog, GChatInput* chat) {
  flashListener.Bind(this);
  player.visible = 0;
  if (!player.Create(owner, store, &flashListener, kMovieSide[0], kMovieSide[1])) {
    AlertBox("FPC creation failed!!!");
    return 0;
  }
  {
    // The inner block unmaps the file before Play is called, so its bytes are available to the
    // player only during the load call.
    MappedMovie movie(kMovieFile);
    if (movie.view == nullptr || player.LoadMovieFromMemory(movie.view, movie.size, 0) == 0) {
      AlertBox("FPC load from memory failed!!!");
      return 0;
    }
  }
  if (!player.Play()) {
    AlertBox("FPC play failed!!!");
    return 0;
  }
  log = htmlLog;
  chatInput = chat;
  return 1;
}

// --- listeners ---

void GMultiplayerClient::AddListener(GMultiplayerListener* listener) {
  if (listener == nullptr) return;
  // A second entry would be told every answer twice, and since RemoveListener takes out one entry
  // only, it would leave a pointer behind after the listener is gone.
  if (HasListener(listener) != 0) {
    AlertBox("Dva raza dobavili Listener");
    return;
  }
  listeners.Add(listener);
}

int GMultiplayerClient::HasListener(GMultiplayerListener* listener) const {
  for (int i = 0; i < listeners.Count(); ++i)
    if (*listeners.At(i) == listener) return 1;
  return 0;
}

void GMultiplayerClient::RemoveListener(GMultiplayerListener* listener) {
  for (int i = 0; i < listeners.Count(); ++i) {
    if (*listeners.At(i) != listener) continue;
    listeners.Remove(i, 1);
    return;
  }
}

// With A and B registered, A removing itself would move B to index 0, and a loop over the live
// list would go on at index 1 and miss B. The copy avoids that, and HasListener compares pointers
// only, so a listener deleted meanwhile is not touched.
template <class Tell>
void GMultiplayerClient::TellListeners(Tell tell) {
  // A listener may close its screen in answer, and another may open: the
  // list is read as it stood, and a listener gone meanwhile is skipped.
  const std::vector<GMultiplayerListener*> snapshot(listeners.Data(), listeners.Data() + listeners.Count());
  for (GMultiplayerListener* listener : snapshot)
    if (HasListener(listener) != 0) tell(listener);
}

// --- calls into the movie ---

int GMultiplayerClient::Call(const char* name, const FlashArgument* arguments, int count) {
  std::vector<char> request(kRequestSize, '\0');
  // The size is passed by address and may come back changed, so it is set to the full buffer
  // before every call. If the request does not fit its buffer, the player is not called at all.
  replySize = kReplySize;
  const bool made =
      FormatInvokeRequest(request.data(), request.size(), name, arguments, static_cast<size_t>(count));
  if (!made || !player.CallFunction(request.data(), reply, &replySize)) {
    AlertBox("FPC CallFunction failed!!!");
    return 0;
  }
  return 1;
}

int GMultiplayerClient::DoGame(int onlineLevel, int level) {
  const FlashArgument arguments[] = {FlashArgument::Int(onlineLevel), FlashArgument::Int(level)};
  return Call("doGame", arguments, 2);
}

int GMultiplayerClient::DoSendGame(int onlineLevel, int level, int score) {
  GShotLog empty;
  // Without an own log, the text of an empty one is sent. Build hands over an array that this
  // method must free, and it does so only after Call, while the arguments may still point into it.
  char* shots = (ownLog != nullptr ? ownLog : &empty)->Build();
  const FlashArgument arguments[] = {
      FlashArgument::Int(onlineLevel), FlashArgument::Int(level), FlashArgument::Int(score),
      FlashArgument::Text(shots != nullptr ? shots : ""), FlashArgument::Text(userName.Narrow())};
  const int result = Call("doSendGame", arguments, 5);
  delete[] shots;
  return result;
}

int GMultiplayerClient::DoChat() {
  const FlashArgument argument = FlashArgument::Text(userName.Narrow());
  // Set from the delivery result, so a failed call also clears an earlier 1.
  inChat = Call("doChat", &argument, 1);
  return inChat;
}

int GMultiplayerClient::QuitChat() {
  // Cleared before the call, so the client counts as out of the chat even if the movie cannot be
  // told.
  inChat = 0;
  const FlashArgument argument = FlashArgument::Text("give_me");
  return Call("quitChat", &argument, 1);
}

int GMultiplayerClient::DoSay(const GWideString& text) {
  GWideString said = text;
  said.Append(' ');
  // "hi, all" leaves as "hi^ all "; the doSay branch of OnCall turns the "^" back into a comma.
  said.ReplaceAll(GWideString(","), GWideString("^"));
  const FlashArgument argument = FlashArgument::Text(said.Narrow());
  return Call("doSay", &argument, 1);
}

int GMultiplayerClient::GetTop10() {
  const FlashArgument argument = FlashArgument::Text("give_me");
  return Call("getTop10", &argument, 1);
}

int GMultiplayerClient::GetCountPlayers() {
  const FlashArgument argument = FlashArgument::Text("give_me");
  return Call("getCountPlayers", &argument, 1);
}

int GMultiplayerClient::GetChatCount() {
  const FlashArgument argument = FlashArgument::Text("give_me");
  return Call("getChatCount", &argument, 1);
}

// --- answers of the movie ---

void GMultiplayerClient::OnCall(const char* command, const char* argument) {
  // Commands are compared exactly and unknown ones are ignored. A null argument is treated as
  // empty text.
  if (command == nullptr) return;
  const GWideString text(argument != nullptr ? argument : "");
  const GArray<GWideString> parts = text.Split(GWideString(","));
  const int count = parts.Count();
  // Does no range check, so each branch tests count before asking for a part.
  auto part = [&parts](int i) { return *parts.At(i); };
  if (std::strcmp(command, "doGame") == 0) {
    unreachable = 0;
    int code = GMultiplayerListener::kNoGame;
    // A game needs a name and a non-empty log: "Anna," or "noGame" gives kNoGame. The name and log
    // are stored before the listeners are told, so OnGame can already use them.
    if (count >= 2 && part(0) != "noGame" && !part(1).IsEmpty()) {
      opponentName = part(0);
      if (opponentLog != nullptr) opponentLog->Parse(part(1).Narrow());
      code = GMultiplayerListener::kGameArrived;
    }
    TellListeners([code](GMultiplayerListener* l) { l->OnGame(code); });
  } else if (std::strcmp(command, "ConnectionError") == 0) {
    unreachable = 1;
    // A lost connection is reported through OnGame whichever request met it, the top ten included.
    TellListeners([](GMultiplayerListener* l) { l->OnGame(GMultiplayerListener::kConnectionError); });
  } else if (std::strcmp(command, "doSay") == 0) {
    // Works on the whole text rather than the parts, so a line that contains commas stays in one
    // piece.
    GWideString line = text;
    line.ReplaceAll(GWideString("^"), GWideString(","));
    if (chatInput != nullptr) chatInput->AddLine(line);
  } else if (std::strcmp(command, "getTop") == 0) {
    if (count >= 3) TellListeners([&](GMultiplayerListener* l) { l->OnTop(part(0), part(1), part(2)); });
  } else if (std::strcmp(command, "getTop10") == 0) {
    unreachable = 0;
    TellListeners([&text](GMultiplayerListener* l) { l->OnTop10(text); });
  } else if (std::strcmp(command, "getCountPlayers") == 0) {
    if (count >= 1) TellListeners([&](GMultiplayerListener* l) { l->OnCountPlayers(part(0)); });
  } else if (std::strcmp(command, "getChatCount") == 0) {
    if (count >= 1) TellListeners([&](GMultiplayerListener* l) { l->OnChatCount(part(0)); });
  }
}

void GMultiplayerClient::FlashListener::OnFlashCall(const char* request, char*) {
  AlertBox(request != nullptr ? request : "");
}

void GMultiplayerClient::FlashListener::OnFSCommand(const char* command, const char* argument) {
  if (client != nullptr) client->OnCall(command, argument);
}

// --- the application's listener ---

void GAppFlashListener::OnFlashCall(const char* request, char*) {
  AlertBox(request != nullptr ? request : "");
}

void GAppFlashListener::OnFSCommand(const char* command, const char* argument) {
  if (command == nullptr || argument == nullptr) return;
  if (std::strcmp(command, "PlayState") == 0) {
    // Any other argument leaves the state unchanged.
    if (std::strcmp(argument, "play") == 0) playState = 1;
    if (std::strcmp(argument, "finish") == 0) playState = 0;
  } else if (std::strcmp(command, "PlaySound") == 0) {
    // Accepts exactly one digit from 1 to 5: "3" gives 3, while "6", "12" and an empty text keep
    // the old number. The second character is read only after the first has matched.
    if (argument[0] >= '1' && argument[0] <= '5' && argument[1] == '\0') soundNumber = argument[0] - '0';
  }
}
