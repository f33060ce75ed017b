#pragma once
// Online play (the lobby, its chat, the online top ten and duels against
// recorded games of other players) runs inside the multiplayer movie
// "800x600\ZembraMultiplayer.swf", hosted in a Flash player. The client owns
// that player and its protocol: it calls the movie's functions with XML
// invoke requests, and the movie answers, later, with FSCommands that the
// client hands to its listeners (the screens that take part) or, for chat
// lines, to the chat input.
//
// Everything runs on the main thread. Listeners are not owned; a listener
// must remove itself before it goes. One may be added or removed while the
// client is dispatching: a listener removed then is not called any more, one
// added then is called from the next answer on.

#include <cstdint>

#include "app/online/GMovieStatus.h"
#include "app/core/GProfileStore.h"
#include "base/containers/GArray.h"
#include "base/text/GWideString.h"
#include "graphics/sprite/GFlashPlayer.h"
#include "platform/flash/GFlashListener.h"

class GAppWindow;
class GBitmapStore;
class GChatInput;
class GHtmlLog;
class GShotLog;
struct FlashArgument;

// What the screens taking part in online play are told. Each operation
// answers one FSCommand of the movie; the defaults ignore it.
class GMultiplayerListener {
 public:
  enum GameAnswer { kGameArrived = 1, kNoGame = 2, kConnectionError = 3 };

  virtual void OnGame(int /*code*/) {}
  virtual void OnTop(const GWideString& /*rank*/, const GWideString& /*name*/, const GWideString& /*score*/) {
  }
  virtual void OnTop10(const GWideString& /*text*/) {}
  virtual void OnCountPlayers(const GWideString& /*count*/) {}
  virtual void OnChatCount(const GWideString& /*count*/) {}

 protected:
  ~GMultiplayerListener() = default;
};

class GMultiplayerClient : public GUserNameSink {
 public:
  static constexpr const char* kMovieFile = "800x600\\ZembraMultiplayer.swf";
  // The longest request text; a longer one is refused as a failed call.
  static constexpr int kRequestSize = 40000;
  static constexpr int kReplySize = 1024;

  GMultiplayerClient();
  ~GMultiplayerClient() override;
  GMultiplayerClient(const GMultiplayerClient&) = delete;
  GMultiplayerClient& operator=(const GMultiplayerClient&) = delete;

  // Creates the player and loads and plays the movie; 0, after an Alert
  // box that says which step failed, when one does.
  int Start(GAppWindow* owner, GBitmapStore* store, GHtmlLog* log, GChatInput* chat);
  GFlashPlayer* GetFlashPlayer() { return &player; }

  void SetShotLogs(GShotLog* own, GShotLog* opponent) {
    ownLog = own;
    opponentLog = opponent;
  }
  // The current player's name, which the lobby shows.
  void SetUserName(const GWideString& name) override { userName = name; }
  const GWideString& GetUserName() const { return userName; }
  GWideString GetOpponentName() const { return opponentName; }
  void SetChatInput(GChatInput* chat) { chatInput = chat; }

  // Whether that client still exists: a listener that may outlive the
  // application (a command kept in the invoker's history holds one) asks
  // before it unregisters.
  static bool IsLive(const GMultiplayerClient* client);

  // A listener already in the list is not added again ("Dva raza dobavili
  // Listener" in the Alert box).
  void AddListener(GMultiplayerListener* listener);
  int HasListener(GMultiplayerListener* listener) const;
  void RemoveListener(GMultiplayerListener* listener);
  int GetListenerCount() const { return listeners.Count(); }

  // The movie's functions; 1 when the call was delivered, else 0 after
  // "FPC CallFunction failed!!!" in the Alert box. Their answers come back
  // through OnCall.
  int DoGame(int onlineLevel, int level);
  int DoSendGame(int onlineLevel, int level, int score);
  int DoChat();
  int QuitChat();
  // Between a DoChat and the next QuitChat.
  int IsInChat() const { return inChat; }
  // The text with one space added and every "," as "^", so that it travels
  // inside the movie's comma-separated answers.
  int DoSay(const GWideString& text);
  int GetTop10();
  int GetCountPlayers();
  int GetChatCount();

  // An FSCommand of the movie.
  void OnCall(const char* command, const char* argument);

  // 1 when the lobby's last answer to a request for a recorded game or the
  // online top ten was a connection error: its server cannot be reached.
  // Such an answer that came through clears it; 0 before any.
  int IsUnreachable() const { return unreachable; }

 private:
  class FlashListener : public GFlashListener {
   public:
    void Bind(GMultiplayerClient* owner) { client = owner; }
    void OnFlashCall(const char* request, char* reply) override;
    void OnFSCommand(const char* command, const char* argument) override;

   private:
    GMultiplayerClient* client = nullptr;
  };

  int Call(const char* name, const FlashArgument* arguments, int count);
  // Calls `tell` on every listener that is still registered when its turn
  // comes.
  template <class Tell>
  void TellListeners(Tell tell);

  GWideString userName;
  GWideString opponentName;
  char reply[kReplySize] = {};
  uint32_t replySize = kReplySize;
  GFlashPlayer player;
  FlashListener flashListener;
  GArray<GMultiplayerListener*> listeners;
  GShotLog* opponentLog = nullptr;
  GShotLog* ownLog = nullptr;
  GChatInput* chatInput = nullptr;
  GHtmlLog* log = nullptr;
  int inChat = 0;
  int unreachable = 0;
};

// The application's own listener on the multiplayer movie's player: the
// movies played in it tell whether they play and which sound they want.
// It is the movie status the application's movie looks read.
class GAppFlashListener : public GFlashListener, public GMovieStatus {
 public:
  void OnFlashCall(const char* request, char* reply) override;
  void OnFSCommand(const char* command, const char* argument) override;
  // 1 once a movie said "PlayState" "finish".
  int IsFinished() const { return playState == 0 ? 1 : 0; }
  int GetPlayState() const override { return playState; }
  void SetPlayState(int state) override { playState = state; }
  // The last sound asked for, 1..5; -1 before any.
  int GetSoundNumber() const override { return soundNumber; }
  void SetSoundNumber(int n) override { soundNumber = n; }

 private:
  int playState = 1;
  int soundNumber = -1;
};
