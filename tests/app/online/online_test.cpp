// Online play through the Flash stand-in: the lobby client's requests and
// the dispatch of the lobby's answers, the main menu's online count, the
// chat screen with its input, the login screen, and the duel's request for a
// recorded game and its three answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/online/GChatInput.h"
#include "app/screens/GChatScreens.h"
#include "app/screens/GGameForm.h"
#include "app/online/GMultiplayerClient.h"
#include "base/math/GRandom.h"
#include "game/field/GShotLog.h"
#include "gui/controls/GListBox.h"
#include "gui/controls/GSliderBar.h"
#include "gui/text/GTextColumn.h"
#include "gui/text/GTextEdit.h"
#include "tests/app/GameFixture.h"
#include "tests/gui/TextTestSupport.h"

namespace {

using app_test::GameTest;
using app_test::TextControl;

// Enter arrives as 13 both as a character and as a virtual key code, so the one constant serves
// OnChar in the chat test and OnKeyDown in the login test.
constexpr int kVkReturn = 13;

// Every answer a listener is given, one line each.
class RecordingListener : public GMultiplayerListener {
 public:
  // The handlers turn an answer into one plain line, so a test can compare a whole exchange with a
  // list of strings. OnTop joins its three parts with bars: the answer "0,Ann,900" is noted as
  // "top 0|Ann|900".
  void OnGame(int code) override { Note("game " + std::to_string(code)); }
  void OnTop(const GWideString& rank, const GWideString& name, const GWideString& score) override {
    Note(std::string("top ") + rank.Narrow() + "|" + name.Narrow() + "|" + score.Narrow());
  }
  void OnTop10(const GWideString& text) override { Note(std::string("top10 ") + text.Narrow()); }
  void OnCountPlayers(const GWideString& count) override { Note(std::string("players ") + count.Narrow()); }
  void OnChatCount(const GWideString& count) override { Note(std::string("chat ") + count.Narrow()); }

  std::vector<std::string> heard;
  // Runs inside the client's dispatch, which lets a test change the listener list while an answer
  // is still being handed round. Left empty, it is skipped.
  std::function<void()> onAnswer;

 private:
  // The line is stored before the callback runs, so the answer counts as heard whatever the
  // callback then does to the listeners.
  void Note(const std::string& line) {
    heard.push_back(line);
    if (onAnswer) onAnswer();
  }
};

class OnlineTest : public GameTest {
 protected:
  // The base must be set up first, because the files below go into its folder.
  void SetUp() override {
    GameTest::SetUp();
    // The duel test repeats these ten seeds in its own array, in the same order, to turn a
    // requested index into a seed. Change both together: index 3 has to mean 44 in both places.
    app_test::WriteXml(folder, "800x600/Game/levels.xml",
                       "<Levels><CPUMHzThreshold Value='1'/><OpenScreenSaverScore Value='5000'/>"
                       "<Seeds RandomSeeds='11,22,33,44,55,66,77,88,99,111'/></Levels>");
    WriteXml("800x600/Game/field1m.xml", "<Field/>");
    WriteXml("800x600/Game/field2.xml", "<Field/>");
    // The sizes matter to the chat tests: the column is 200 wide and 100 high with items of 20,
    // which leaves room for five lines. The edit starts at x 100, so a later position of -1000
    // shows that closing moved it.
    Dialog(
        "chat.xml", "Name='Chat' StateNormal='GChatNormalState' EscCommand='cmCloseTop'",
        "<Listeners><Listener Class='GChatWndControlListener'/></Listeners>" +
            app_test::Control("TEXT", "lblOnline", "CanFocus='0'") +
            "<Control Type='LIST BOX' Name='lbChatContainerIn'><Animator/>"
            "<Listeners><Listener Class='GScrolListBoxListener'/></Listeners>"
            "<Control Type='TEXT COLUMN' Name='lbChatList' Selection='0'>"
            "<Animator Pos_x='100' Pos_y='100' Width='200' Height='100' ItemHeight='20' Fontsize='12' "
            "Color0='0xFFFFFF' Fontname='any.ttf'/></Control>"
            "<Control Type='SLIDER' Name='slChatSlider'><Animator ID='' Reg_x1='310' Reg_y1='100' "
            "Reg_x2='320' Reg_y2='200'/></Control>"
            "<Control Type='BUTTON' Name='btnUp'><Animator ID='FRAME' Pos_x='310' Pos_y='80'/></Control>"
            "<Control Type='BUTTON' Name='btnDown'><Animator ID='FRAME' Pos_x='310' Pos_y='210'/></Control>"
            "</Control>"
            "<Control Type='TEXTEDIT' Name='edChatEdit' MaxTextLength='100'><Animator Pos_x='100' "
            "Pos_y='300' Width='200' Height='24' Fontsize='12' Fontname='any.ttf'/></Control>" +
            app_test::Control("PROBE", "btnClose", "OnClick='cmCloseTop'",
                              "Pos_x='400' Pos_y='400' Width='50' Height='20'"));
    Dialog(
        "login.xml", "Name='Login' StateNormal='GLoginNormalState' OkCommand='cmCloseTop'",
        "<Listeners><Listener Class='GLoginWndControlListener'/></Listeners>"
        "<Control Type='TEXTEDIT' Name='edLogin'><Animator Pos_x='100' Pos_y='100' Width='200' Height='24' "
        "Fontsize='12' Fontname='any.ttf'/></Control>"
        "<Control Type='TEXTEDIT' Name='edPassword'><Animator Pos_x='100' Pos_y='200' Width='200' "
        "Height='24' Fontsize='12' Fontname='any.ttf' PasswordChar='*'/></Control>");
    // The two opponent labels start at positive heights, 50 and 80. The duel tests read the sign
    // of y to tell whether the form has moved them out of sight or brought them back.
    Dialog("main_form_duel.xml", "Name='MainForm'",
           app_test::Control("PROBE", "Background", "CanFocus='0'", "Width='800' Height='600'") +
               app_test::Control("TEXT", "lblOponentName", "CanFocus='0'", "Pos_x='600' Pos_y='50'") +
               app_test::Control("TEXT", "txtOpScores", "CanFocus='0'", "Pos_x='600' Pos_y='80'") +
               app_test::Control("TEXT", "Baner1", "CanFocus='0'") +
               app_test::Control("TEXT", "Baner2", "CanFocus='0'") +
               app_test::Control("PROBE", "BanerBtn1", "CanFocus='0'") +
               app_test::Control("PROBE", "BanerBtn2", "CanFocus='0'") +
               app_test::Control("PROBE", "BG_online", "CanFocus='0'"));
    Dialog("wait_alert.xml", "Name='wait_alert'",
           app_test::Control("PROBE", "back", "CanFocus='0'",
                             "Pos_x='200' Pos_y='200' Width='100' Height='100'"));
  }

  void WriteXml(const std::string& relative, const std::string& xml) {
    app_test::WriteXml(folder, relative, xml);
  }

  // The application at its main menu, with a current profile.
  GGameApp* StartAtMenu() {
    // The profile has to be on disk before Start, or there would be no current player; its name
    // "Ann" is what the chat test later expects in the join request. A test that needs another
    // profile cannot use this helper, since it would overwrite the file.
    std::filesystem::create_directories(ProfileFolder());
    WriteXml("appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
             "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iDuelLevel='-1'/></UserProfiles>");
    app = Start();
    Frames(2);
    window->OnKeyDown(' ');  // ends the preloader
    // An EXPECT, because a fatal gtest assertion cannot be used in a function that returns a
    // value. After a failed start the test runs on, so Describe adds what is known about the
    // cause.
    EXPECT_TRUE(FramesUntilTop("MainMenu")) << Describe();
    w32test::ResetMessageBoxes();  // the small data set has no fonts
    return app;
  }
  // Text for failure messages: the top dialog's name, then the message boxes and logged errors so
  // far. The name stays blank when no dialog is open.
  std::string Describe() {
    std::string text = "top: ";
    if (window->GetTopDialog() != nullptr) text += window->GetTopDialog()->GetName().Narrow();
    for (const std::string& a : Alerts()) text += "\nalert: " + a;
    for (const std::string& e : LogErrors()) text += "\nlog: " + e;
    return text;
  }
  // Goes through app, so it must not be called before the application has been started.
  GMultiplayerClient& Client() { return app->GetMultiplayerClient(); }
  // An FSCommand of the lobby, delivered as the control delivers it.
  void Answer(const char* command, const char* argument) {
    // The control's window gets the command and its argument as two pointers packed into integers.
    // The fatal assertion leaves just this helper, not the calling test, so a refused notification
    // shows up as a failure here and the test continues.
    ASSERT_TRUE(w32test::FlashNotify(Client().GetFlashPlayer()->GetControlWindow(), FPCN_FSCOMMAND,
                                     reinterpret_cast<LONG_PTR>(command),
                                     reinterpret_cast<LONG_PTR>(argument)));
  }
  // The requests made of the lobby's movie since the start, in order.
  static std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    for (const w32test::FlashRequest& r : w32test::FlashRequests())
      if (r.kind == "call") calls.push_back(r.text);
    return calls;
  }
  // Gives an empty string before the first call, so a comparison fails readably instead of reading
  // the back of an empty vector.
  static std::string LastCall() {
    const std::vector<std::string> calls = Calls();
    return calls.empty() ? std::string() : calls.back();
  }
  // Compares the start of the call up to the closing quote of the name, so counting "getTop" does
  // not pick up "getTop10".
  static int CountCalls(const std::string& function) {
    int n = 0;
    for (const std::string& call : Calls())
      n += call.rfind("<invoke name=\"" + function + "\"", 0) == 0 ? 1 : 0;
    return n;
  }
  // Holds the boxes shown since the last ResetMessageBoxes, which is why tests that compare the
  // whole list reset it just before the step they examine.
  static std::vector<std::string> Alerts() {
    std::vector<std::string> texts;
    for (const auto& box : w32test::MessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  // The command takes effect in later frames, so the helper waits for the dialog to reach the top
  // before handing it out.
  GDialog* OpenChat() {
    app->RunCommand("cmShowDialog", "chat.xml");
    EXPECT_TRUE(FramesUntilTop("Chat"));
    return window->GetTopDialog();
  }
  GTextEdit* ChatEdit() { return dynamic_cast<GTextEdit*>(Find("Chat", "edChatEdit")); }
  // Null when the container is not a list box or its first column is not a text column. ChatLines
  // turns that into an empty list; the tests that use the column directly need the chat to be
  // open.
  GBaseTextColumn* ChatColumn() {
    auto* list = dynamic_cast<GListBox*>(Find("Chat", "lbChatContainerIn"));
    return list != nullptr ? dynamic_cast<GBaseTextColumn*>(list->GetMainColumn(0)) : nullptr;
  }
  std::vector<std::string> ChatLines() {
    std::vector<std::string> lines;
    GBaseTextColumn* column = ChatColumn();
    for (int i = 0; column != nullptr && i < column->GetCount(); ++i)
      lines.push_back(column->GetItem(i).Narrow());
    return lines;
  }

  // Every character is 10 pixels wide: the chat column (200 wide) wraps at
  // 20 characters.
  text_test::FixedFaceScope face;
  // Null until StartAtMenu or the test stores the result of Start.
  GGameApp* app = nullptr;
};

// Arguments are inserted as given and typed as strings, numbers included. The caller has to write
// them already escaped, so that the comparison also checks the client's own escaping.
std::string Invoke(const std::string& name, const std::vector<std::string>& arguments) {
  std::string text = "<invoke name=\"" + name + "\" returntype=\"xml\"><arguments>";
  for (const std::string& a : arguments) text += "<string>" + a + "</string>";
  return text + "</arguments></invoke>";
}

// --- the client's requests ---

TEST_F(OnlineTest, EveryFunctionIsCalledWithItsExactInvokeText) {
  StartAtMenu();
  GShotLog own;
  GShotLog opponent;
  own.Parse("0512034561jk");  // one record: "0512034561"
  // DoSendGame takes its fourth argument from the player's own log, so the logs have to be
  // attached before the cases run.
  Client().SetShotLogs(&own, &opponent);
  // The name holds the four characters the expected texts show escaped, so the doSendGame and
  // doChat cases check each of them.
  Client().SetUserName("A<&>\"B");
  struct Case {
    std::function<int(GMultiplayerClient&)> call;
    std::string expected;
  };
  // Calls without a value of their own send the fixed word "give_me". DoSay appends a blank and
  // replaces a comma by a caret, so "a,b" goes out as "a^b " with its blank; the incoming side
  // turns the caret back.
  const Case kCases[] = {
      {[](GMultiplayerClient& c) { return c.DoGame(7, 0); }, Invoke("doGame", {"7", "0"})},
      {[](GMultiplayerClient& c) { return c.DoSendGame(3, 12, -40); },
       Invoke("doSendGame", {"3", "12", "-40", "0512034561", "A&lt;&amp;&gt;&quot;B"})},
      {[](GMultiplayerClient& c) { return c.DoChat(); }, Invoke("doChat", {"A&lt;&amp;&gt;&quot;B"})},
      {[](GMultiplayerClient& c) { return c.QuitChat(); }, Invoke("quitChat", {"give_me"})},
      {[](GMultiplayerClient& c) { return c.DoSay("1<2 & 3"); }, Invoke("doSay", {"1&lt;2 &amp; 3 "})},
      {[](GMultiplayerClient& c) { return c.DoSay("a,b"); }, Invoke("doSay", {"a^b "})},
      {[](GMultiplayerClient& c) { return c.GetTop10(); }, Invoke("getTop10", {"give_me"})},
      {[](GMultiplayerClient& c) { return c.GetCountPlayers(); }, Invoke("getCountPlayers", {"give_me"})},
      {[](GMultiplayerClient& c) { return c.GetChatCount(); }, Invoke("getChatCount", {"give_me"})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.call(Client()), 1);
    EXPECT_EQ(LastCall(), c.expected);
  }
  EXPECT_TRUE(Alerts().empty());
  // The logs are locals while the client lives on in the application, so they are detached before
  // they go out of scope.
  Client().SetShotLogs(nullptr, nullptr);
}

TEST_F(OnlineTest, AFunctionTheMovieLacksIsAFailedCall) {
  // Written before the start so that the application loads this movie, which knows doGame and
  // nothing else.
  folder.Write("800x600/ZembraMultiplayer.swf", "<Movie><Function name='doGame'/></Movie>");
  StartAtMenu();
  EXPECT_EQ(Client().DoGame(1, 2), 1);
  // Clears the boxes raised so far, so the comparison below sees just the one from DoChat.
  w32test::ResetMessageBoxes();
  EXPECT_EQ(Client().DoChat(), 0);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"FPC CallFunction failed!!!"});
}

TEST_F(OnlineTest, WithoutThePlayerFileTheGameStartsOfflineAndSaysSo) {
  // Must happen before Start. StartAtMenu is not used here because it ends by clearing the message
  // boxes, and the alert about the failed creation would be lost.
  std::filesystem::remove("flash8.ocx");
  app = Start();
  const std::vector<std::string> alerts = Alerts();
  // Searches instead of comparing the whole list, since the start may show other boxes, for
  // instance about fonts.
  EXPECT_NE(std::find(alerts.begin(), alerts.end(), "FPC creation failed!!!"), alerts.end());
  w32test::ResetMessageBoxes();
  // The client object exists even without a player, and a request on it reports failure by
  // returning 0.
  EXPECT_EQ(Client().GetTop10(), 0);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"FPC CallFunction failed!!!"});
}

// --- the lobby's answers ---

TEST_F(OnlineTest, TheLobbysAnswersReachTheListenersAsTheirCommandSays) {
  StartAtMenu();
  GShotLog own;
  GShotLog opponent;
  Client().SetShotLogs(&own, &opponent);
  RecordingListener listener;
  Client().AddListener(&listener);
  struct Case {
    const char* command;
    const char* argument;
    std::vector<std::string> heard;
    int opponentRecords;  // -1: the opponent's log is not touched
  };
  // Code 1 is a usable game, 2 is none and 3 is a lost connection. In the second case the text
  // after the comma is 20 characters long, which makes two records of ten. "noGame" wins even with
  // a log behind it, and a name with an empty log counts as no game. getTop needs all three parts,
  // getChatCount keeps the part before the comma, and "DoGame" is ignored because command names
  // are case-sensitive.
  const Case kCases[] = {
      {"doGame", "Bob,0512034561", {"game 1"}, 1},
      {"doGame", "Eve,05120345610612034561", {"game 1"}, 2},
      {"doGame", "noGame", {"game 2"}, -1},
      {"doGame", "noGame,0512034561", {"game 2"}, -1},
      {"doGame", "", {"game 2"}, -1},
      {"doGame", "Bob,", {"game 2"}, -1},
      {"ConnectionError", "", {"game 3"}, -1},
      {"getTop", "0,Ann,900", {"top 0|Ann|900"}, -1},
      {"getTop", "0,Ann", {}, -1},
      {"getTop10", "Ann,900,Bob,800", {"top10 Ann,900,Bob,800"}, -1},
      {"getCountPlayers", "12", {"players 12"}, -1},
      {"getCountPlayers", "", {}, -1},
      {"getChatCount", "3,x", {"chat 3"}, -1},
      {"doSay", "hello", {}, -1},
      {"DoGame", "Bob,0512034561", {}, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.argument);
    // Without this the answers of earlier cases would still be in the list that is compared.
    listener.heard.clear();
    opponent.Parse("");
    Answer(c.command, c.argument);
    EXPECT_EQ(listener.heard, c.heard);
    if (c.opponentRecords >= 0) {
      EXPECT_EQ(opponent.Count(), c.opponentRecords);
    }
  }
  // The name comes from the last accepted game. "Eve" in the second case is the last one: the
  // later "Bob," had no log and the later "DoGame" was no known command, so neither replaced it.
  EXPECT_EQ(Client().GetOpponentName(), "Eve");
  Client().RemoveListener(&listener);
  Client().SetShotLogs(nullptr, nullptr);
}

TEST_F(OnlineTest, AListenerAddedTwiceIsKeptOnceAndHearsEachAnswerOnce) {
  StartAtMenu();
  RecordingListener listener;
  // The menu may already be listening, so the test measures the increase and not an absolute
  // count.
  const int before = Client().GetListenerCount();
  w32test::ResetMessageBoxes();
  Client().AddListener(&listener);
  Client().AddListener(&listener);
  EXPECT_EQ(Client().GetListenerCount(), before + 1);
  EXPECT_EQ(Alerts(), std::vector<std::string>{"Dva raza dobavili Listener"});
  // A listener stored twice would note "game 3" twice here.
  Answer("ConnectionError", "");
  EXPECT_EQ(listener.heard, std::vector<std::string>{"game 3"});
  Client().RemoveListener(&listener);
  EXPECT_EQ(Client().HasListener(&listener), 0);
  Answer("ConnectionError", "");
  EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(OnlineTest, AListenerRemovedDuringAnAnswerIsNotCalledAfterwards) {
  StartAtMenu();
  RecordingListener first;
  RecordingListener second;
  Client().AddListener(&first);
  Client().AddListener(&second);
  // Relies on listeners being called in the order they were added: the first removes the second
  // while the same answer is still being delivered. A dispatch working from an unchecked copy of
  // the list would still call the second.
  first.onAnswer = [&] { Client().RemoveListener(&second); };
  Answer("getCountPlayers", "4");
  EXPECT_EQ(first.heard, std::vector<std::string>{"players 4"});
  EXPECT_TRUE(second.heard.empty());
  // The second listener is already gone, so just the first has to be removed before both locals
  // are destroyed.
  Client().RemoveListener(&first);
}

TEST_F(OnlineTest, TheApplicationsListenerFollowsPlayStateAndPlaySound) {
  StartAtMenu();
  GAppFlashListener& listener = app->GetAppFlashListener();
  struct Case {
    const char* command;
    const char* argument;
    int finished;
    int sound;
  };
  // The listener keeps its state from case to case, so the order matters. "3" sets the sound, "6"
  // and "35" are refused and leave it at 3, and "5" replaces it. "stop" and the unknown command
  // change neither value, so the last two rows still read 0 and 5.
  const Case kCases[] = {
      {"PlayState", "finish", 1, -1}, {"PlayState", "play", 0, -1}, {"PlaySound", "3", 0, 3},
      {"PlaySound", "6", 0, 3},       {"PlaySound", "35", 0, 3},    {"PlaySound", "5", 0, 5},
      {"PlayState", "stop", 0, 5},    {"Other", "finish", 0, 5},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.argument);
    Answer(c.command, c.argument);
    EXPECT_EQ(listener.IsFinished(), c.finished);
    EXPECT_EQ(listener.GetSoundNumber(), c.sound);
  }
}

// --- the main menu ---

TEST_F(OnlineTest, TheMenuAsksForTheOnlineCountAndItsAnswerEnablesTheChat) {
  StartAtMenu();
  // At least one, because the menu may have asked again in the frames spent waiting for it.
  EXPECT_GE(CountCalls("getCountPlayers"), 1);
  GBaseControl* chat = Find("MainMenu", "btnChat");
  ASSERT_NE(chat, nullptr);
  EXPECT_NE(chat->IsDisabled(), 0) << "offline until the lobby answers";
  // The arrival of a count is the sign that the lobby can be reached: it enables the button and
  // ends the offline state.
  Answer("getCountPlayers", "7");
  EXPECT_EQ(chat->IsDisabled(), 0);
  EXPECT_EQ(app->IsOffline(), 0);
}

TEST_F(OnlineTest, AnOnlineCountAfterTheMenuClosedReachesNoFreedControl) {
  StartAtMenu();
  app->RunCommand("cmCloseDialog", "MainMenu");
  // Puts another dialog on top before waiting for the menu to go. Closing takes some frames, so
  // the loop polls up to 50 times, and the assertion after it makes sure the answer really comes
  // after the menu is gone.
  app->RunCommand("cmShowDialog", "bg_wnd.xml");
  ASSERT_TRUE(FramesUntilTop("bg_wnd"));
  for (int i = 0; i < 50 && window->FindDialogByName("MainMenu") != nullptr; ++i) Frames(1);
  ASSERT_EQ(window->FindDialogByName("MainMenu"), nullptr);
  Answer("getCountPlayers", "3");  // under ASan, a stale control would be reported here
  EXPECT_EQ(Client().GetListenerCount(), 0) << "the menu's states stopped listening";
}

// --- chat ---

TEST_F(OnlineTest, EnteringTheChatJoinsItAndAsksForItsCount) {
  StartAtMenu();
  OpenChat();
  EXPECT_EQ(CountCalls("getChatCount"), 1);
  // As the last call, this also fixes the order: the count is requested first, then the chat is
  // joined under the profile's name.
  EXPECT_EQ(LastCall(), Invoke("doChat", {"Ann"}));
  // The label shows just the leading number of the answer, here 5.
  Answer("getChatCount", "5 players");
  auto* online = dynamic_cast<TextControl*>(Find("Chat", "lblOnline"));
  ASSERT_NE(online, nullptr);
  EXPECT_EQ(std::string(online->text.Narrow()), "lblChatOnline 5");
  auto* slider = dynamic_cast<GSliderBar*>(Find("Chat", "lbChatContainerIn")->FindChild("slChatSlider"));
  ASSERT_NE(slider, nullptr);
  // With no lines yet there is nothing to scroll, so the slider is both disabled and hidden.
  EXPECT_NE(slider->IsDisabled(), 0);
  EXPECT_NE(slider->IsHidden(), 0);
}

TEST_F(OnlineTest, ACharacterTypedWhileAnotherControlHasTheKeyboardLandsInTheChatEdit) {
  StartAtMenu();
  GDialog* chat = OpenChat();
  GDialogData* data = chat->GetControlData();
  // Moves the keyboard away from the edit on purpose; the characters then go to the window, and
  // the chat has to pass them on to its edit.
  data->SetKeyFocusControl(Find("Chat", "btnClose"));
  for (char c : std::string("hi, you")) window->OnChar(c);
  EXPECT_EQ(std::string(ChatEdit()->GetText().Narrow()), "hi, you");
  window->OnChar(kVkReturn);
  // Sending runs as a queued command, so the request and the emptied edit are seen after the next
  // frames.
  Frames(2);
  EXPECT_EQ(LastCall(), Invoke("doSay", {"hi^ you "}));
  EXPECT_TRUE(ChatEdit()->GetText().IsEmpty());
}

TEST_F(OnlineTest, SendingOnlyBlanksSendsNothingButEmptiesTheEdit) {
  StartAtMenu();
  OpenChat();
  ChatEdit()->SetText("   ");
  // The count is compared before and after, so requests made earlier do not matter.
  const int before = CountCalls("doSay");
  app->RunCommand("cmSendToChat", "");
  Frames(2);
  EXPECT_EQ(CountCalls("doSay"), before);
  EXPECT_TRUE(ChatEdit()->GetText().IsEmpty());
}

TEST_F(OnlineTest, IncomingLinesAreWrappedToTheColumnWithoutBreakingWords) {
  StartAtMenu();
  OpenChat();
  struct Case {
    const char* said;
    std::vector<std::string> lines;
  };
  // 20 characters fill the column; a line keeps its trailing blank.
  const Case kCases[] = {
      {"short one", {"short one "}},
      {"aaaa bbbb cccc dddd eeee ffff", {"aaaa bbbb cccc dddd ", "eeee ffff "}},
      {"abcdefghijklmnopqrstuvwxyz", {"abcdefghijklmnopqrstuvwxyz"}},
      {"hi abcdefghijklmnopqrstuvwxyz yo", {"hi ", "abcdefghijklmnopqrstuvwxyz", "yo "}},
      {"a^b", {"a,b "}},
      {"", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.said);
    // Lines pile up across the cases, so those already present are counted here and cut off below,
    // leaving what this answer added.
    const int before = ChatColumn()->GetCount();
    Answer("doSay", c.said);
    Frames(1);
    std::vector<std::string> lines = ChatLines();
    lines.erase(lines.begin(), lines.begin() + before);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(ChatColumn()->GetItemIndex(), ChatColumn()->GetCount() - 1) << "the newest line is selected";
  }
}

TEST_F(OnlineTest, TheSliderShowsOnceTheLinesFillMoreThanAPageAndStandsAtTheEnd) {
  StartAtMenu();
  OpenChat();
  auto* slider = dynamic_cast<GSliderBar*>(Find("Chat", "lbChatContainerIn")->FindChild("slChatSlider"));
  ASSERT_NE(slider, nullptr);
  Answer("doSay", "one");
  Frames(1);
  EXPECT_NE(slider->IsDisabled(), 0) << "one line fits the page";
  // Nine short lines are now in the list. With a page of five, the largest slider value and the
  // first visible line are both 9 - 5 = 4.
  for (int i = 0; i < 8; ++i) {
    Answer("doSay", ("line " + std::to_string(i)).c_str());
    Frames(1);
  }
  GBaseTextColumn* column = ChatColumn();
  ASSERT_GT(column->GetCount(), column->GetPageSize());
  EXPECT_EQ(slider->IsDisabled(), 0);
  EXPECT_EQ(slider->IsHidden(), 0);
  EXPECT_EQ(slider->GetMax(), column->GetCount() - column->GetPageSize());
  EXPECT_EQ(slider->GetValue(), slider->GetMax());
  EXPECT_EQ(column->GetTop(), column->GetCount() - column->GetPageSize()) << "the newest lines are shown";
}

TEST_F(OnlineTest, AHundredThousandLinesKeepTheListBoundedAndTheNewestInView) {
  StartAtMenu();
  OpenChat();
  constexpr int kLines = 100000;
  constexpr int kPerFrame = 2000;
  for (int i = 0; i < kLines; ++i) {
    Answer("doSay", ("n" + std::to_string(i)).c_str());
    // Draws a frame after each 2000 lines, 50 in all, so the list is exercised with large bursts
    // between two frames as well as with drawing.
    if ((i + 1) % kPerFrame == 0) Frames(1);
  }
  GBaseTextColumn* column = ChatColumn();
  // Old lines are dropped in batches and not one by one, so the count moves between the limit and
  // the limit plus one batch. Both ends are checked: the list must neither grow past this nor be
  // cut too far.
  EXPECT_LE(column->GetCount(), GChatInput::kMaxLines + GChatInput::kTrimBatch);
  EXPECT_GE(column->GetCount(), GChatInput::kMaxLines);
  EXPECT_EQ(ChatLines().back(), "n" + std::to_string(kLines - 1) + " ");
  EXPECT_EQ(column->GetItemIndex(), column->GetCount() - 1);
  // The last line is visible when the first visible line plus the page reaches the count.
  EXPECT_GE(column->GetTop() + column->GetPageSize(), column->GetCount());
}

TEST_F(OnlineTest, ALineArrivingAfterTheChatClosedIsDropped) {
  StartAtMenu();
  OpenChat();
  app->RunCommand("cmCloseTop", "");
  for (int i = 0; i < 50 && window->FindDialogByName("Chat") != nullptr; ++i) Frames(1);
  ASSERT_EQ(window->FindDialogByName("Chat"), nullptr);
  // The chat input outlives the dialog, so its pointers to the list and edit must be cleared on
  // closing. The calls below would otherwise go through them to freed controls.
  EXPECT_EQ(app->GetChatInput()->GetList(), nullptr);
  EXPECT_EQ(app->GetChatInput()->GetEdit(), nullptr);
  EXPECT_EQ(LastCall(), Invoke("quitChat", {"give_me"})) << "closed by a command, it still leaves the chat";
  Answer("doSay", "late line");  // under ASan, a freed list would be reported here
  Answer("getChatCount", "2");
  // Run at once instead of queued, so the send command meets the missing edit here; AddLine
  // likewise answers 0 when it has no list.
  app->RunCommandNow("cmSendToChat", "");
  EXPECT_EQ(app->GetChatInput()->AddLine("x"), 0);
}

TEST_F(OnlineTest, TheCloseButtonLeavesTheChatOnce) {
  StartAtMenu();
  GDialog* chat = OpenChat();
  GBaseControl* close = Find("Chat", "btnClose");
  ASSERT_NE(close, nullptr);
  // Hands the dialog the button's event directly. No frame passes before the next two checks, so
  // leaving the chat and moving the edit from x 100 to -1000 must happen within the event itself.
  chat->OnControlEvent(close);
  EXPECT_EQ(LastCall(), Invoke("quitChat", {"give_me"}));
  EXPECT_EQ(ChatEdit()->GetAnimator()->GetPos().x, -1000);
  for (int i = 0; i < 50 && window->FindDialogByName("Chat") != nullptr; ++i) Frames(1);
  ASSERT_EQ(window->FindDialogByName("Chat"), nullptr);
  // Checked after the dialog is gone, because the closing that follows must not send a second
  // request to leave.
  EXPECT_EQ(CountCalls("quitChat"), 1);
}

// --- login ---

TEST_F(OnlineTest, EnterKeepsTheLoginForTheRunWithoutSavingIt) {
  StartAtMenu();
  app->RunCommand("cmShowDialog", "login.xml");
  ASSERT_TRUE(FramesUntilTop("Login"));
  auto* login = dynamic_cast<GTextEdit*>(Find("Login", "edLogin"));
  auto* password = dynamic_cast<GTextEdit*>(Find("Login", "edPassword"));
  ASSERT_NE(login, nullptr);
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(login->IsActive(), 0);
  login->SetText("ann");
  password->SetText("secret");
  // The login dialog's state copies both fields into the current profile on Enter, before the
  // dialog's closing has run.
  window->OnKeyDown(kVkReturn);
  const GProfileEntry& current = app->GetProfileStore().current;
  EXPECT_EQ(std::string(current.login.Narrow()), "ann");
  EXPECT_EQ(std::string(current.password.Narrow()), "secret");
  // Forces the profile file to be written again while the entries are in memory; the text on disk
  // is then searched for the password.
  app->RunCommandNow("cmSaveProfile", "");
  const std::string saved = app_test::ReadXml(ProfileFolder() + "/profiles.xml");
  EXPECT_EQ(saved.find("secret"), std::string::npos);
}

// --- the duel through the lobby ---

class OnlineDuelTest : public OnlineTest {
 protected:
  // May return null, so each duel test asserts the form before using it. The two frames give it
  // time to send its request and open the waiting box.
  GGameForm* StartDuel() {
    StartAtMenu();
    EXPECT_EQ(app->RunCommandNow("cmPlayDuel", ""), 1);
    Frames(2);
    return app->GetGameForm();
  }
  // The first numbers of a random source seeded so.
  static std::vector<int> Sequence(GRandom random) {
    // The source is taken by value, so drawing four numbers here does not advance the field's own
    // generator.
    std::vector<int> numbers;
    for (int i = 0; i < 4; ++i) numbers.push_back(random.Next());
    return numbers;
  }
};

TEST_F(OnlineDuelTest, TheRequestCarriesASeedIndexBelowTenAndLevelZero) {
  GGameForm* form = StartDuel();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetMode(), GGameForm::kWaiting);
  ASSERT_GE(form->GetOnlineLevel(), 0);
  ASSERT_LT(form->GetOnlineLevel(), 10);
  EXPECT_EQ(LastCall(), Invoke("doGame", {std::to_string(form->GetOnlineLevel()), "0"}));
  EXPECT_NE(window->FindDialogByName("wait_alert"), nullptr);
  // Must match the seeds written to levels.xml in SetUp.
  const int seeds[10] = {11, 22, 33, 44, 55, 66, 77, 88, 99, 111};
  GRandom expected;
  expected.SetSeed(static_cast<uint32_t>(seeds[form->GetOnlineLevel()]));
  // Equal to a freshly seeded source just while the field has drawn nothing, which holds as long
  // as the form is waiting.
  EXPECT_EQ(Sequence(form->GetField(0).bag.random), Sequence(expected));
  EXPECT_EQ(Sequence(form->GetField(1).bag.random), Sequence(expected)) << "both fields use the same index";
}

TEST_F(OnlineDuelTest, NoGameLetsThePlayerPlayAloneWithTheBannerShowing) {
  GGameForm* form = StartDuel();
  ASSERT_NE(form, nullptr);
  Answer("doGame", "noGame");
  // Before any frame has run, the answer alone must have hidden the labels; their move out of
  // sight is checked after three frames.
  for (const char* label : {"lblOponentName", "txtOpScores"}) {
    SCOPED_TRACE(label);
    EXPECT_EQ(dynamic_cast<TextControl*>(Find("MainForm", label))->hidden, 1);
  }
  Frames(3);
  EXPECT_EQ(form->GetMode(), GGameForm::kPlayingDuel);
  EXPECT_NE(form->GetField(0).GetState(), fsStopped);
  EXPECT_EQ(form->GetField(1).GetState(), fsStopped) << "the opponent's field waits";
  EXPECT_EQ(form->GetBanner().GetMode(), GBannerRotator::kRotating);
  for (const char* label : {"lblOponentName", "txtOpScores"}) {
    SCOPED_TRACE(label);
    EXPECT_LT(Find("MainForm", label)->GetAnimator()->GetPos().y, 0) << "out of sight";
  }
  // The waiting box closes over several frames, so its absence is polled for.
  for (int i = 0; i < 50 && window->FindDialogByName("wait_alert") != nullptr; ++i) Frames(1);
  EXPECT_EQ(window->FindDialogByName("wait_alert"), nullptr);
}

TEST_F(OnlineDuelTest, ARecordedGamePutsBothFieldsInPlayWithTheSameSeed) {
  GGameForm* form = StartDuel();
  ASSERT_NE(form, nullptr);
  // Taken before the answer, because the fields start drawing from their sources once play begins.
  const std::vector<int> seeded = Sequence(form->GetField(0).bag.random);
  ASSERT_EQ(Sequence(form->GetField(1).bag.random), seeded);
  Answer("doGame", "Bob,0512034561");
  Frames(3);
  EXPECT_EQ(form->GetMode(), GGameForm::kPlayingDuel);
  EXPECT_NE(form->GetField(0).GetState(), fsStopped);
  EXPECT_NE(form->GetField(1).GetState(), fsStopped);
  EXPECT_EQ(form->GetShotLog(1).Count(), 1);
  EXPECT_EQ(form->GetBanner().GetMode(), GBannerRotator::kOff);
  auto* name = dynamic_cast<TextControl*>(Find("MainForm", "lblOponentName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name->text.Narrow()), "Bob");
  EXPECT_GT(name->GetAnimator()->GetPos().y, 0) << "the opponent's labels are back in sight";
}

// Continuing a saved duel ("cmLoadLevel(Duel)", the saved-duel question's
// command) asks the lobby once for the saved level and opens one waiting
// box, which the lobby's one answer closes.
TEST_F(OnlineDuelTest, ASavedDuelContinuesWithOneRequestAndOneWait) {
  // Gives the solo and duel layouts different field positions, 190 and 40, so a test can tell from
  // FieldX which layout is in force.
  const auto layout = [](int fieldX) {
    return "<Game><Constants><Constant FieldX='" + std::to_string(fieldX) + "'/></Constants></Game>";
  };
  WriteXml("800x600/Game/field1.xml", layout(190));
  WriteXml("800x600/Game/field1m.xml", layout(40));
  std::filesystem::create_directories(ProfileFolder());
  WriteXml("appdata/Tervanik/Quorvel/PROFILES/profiles.xml",
           "<UserProfiles Default='Ann'><Profile iProfileName='Ann' iDuelLevel='2' iDuelTotalScore='900' "
           "iDuelLevelScore='100'/></UserProfiles>");
  // Started by hand: StartAtMenu would replace the saved duel with a profile whose duel level is
  // -1.
  app = Start();
  Frames(2);
  window->OnKeyDown(' ');
  ASSERT_TRUE(FramesUntilTop("MainMenu"));
  app->RunCommandString("cmCloseDialog(MainMenu);cmLoadLevel(Duel)");
  ASSERT_TRUE(FramesUntilTop("wait_alert"));
  GGameForm* form = app->GetGameForm();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetMode(), GGameForm::kWaiting);
  EXPECT_EQ(CountCalls("doGame"), 1);
  // The second argument is the saved level, 2, where a new duel sends 0.
  EXPECT_EQ(LastCall(), Invoke("doGame", {std::to_string(form->GetOnlineLevel()), "2"}));
  // The saved total of 900 less the 100 points of the unfinished level.
  EXPECT_EQ(form->GetField(0).GetScore(), 800) << "the level starts again without its points";
  EXPECT_EQ(app->GetConfig(0).GetFieldX().ToInt(), 40) << "the player's field at the duel's place";
  // A lost connection ends the wait as well, and the player's field goes into play.
  Answer("ConnectionError", "");
  ASSERT_TRUE(FramesUntilTop("MainForm"));
  Frames(10);
  EXPECT_EQ(window->FindDialogByName("wait_alert"), nullptr);
  EXPECT_EQ(form->GetMode(), GGameForm::kPlayingDuel);
  EXPECT_NE(form->GetField(0).GetState(), fsStopped);

  // A saved solo game continued afterwards stands in the middle again.
  app->RunCommandString("cmCloseDialog(MainForm);cmShowMainMenu(main_menu.xml)");
  // The old form has to be gone before the solo game is loaded, or the checks below could look at
  // the duel's form.
  for (int i = 0; i < 100 && app->GetGameForm() != nullptr; ++i) Frames(1);
  ASSERT_EQ(app->GetGameForm(), nullptr);
  app->RunCommand("cmLoadLevel", "Solo");
  Frames(2);
  ASSERT_NE(app->GetGameForm(), nullptr) << Describe();
  EXPECT_EQ(app->GetGameForm()->GetMode(), GGameForm::kPlayingSolo);
  EXPECT_EQ(app->GetConfig(0).GetFieldX().ToInt(), 190);
}

TEST_F(OnlineDuelTest, AnAnswerAfterTheFormWentReachesNothing) {
  GGameForm* form = StartDuel();
  ASSERT_NE(form, nullptr);
  // Converted while the form exists. Afterwards it serves as an address to look up, since the
  // object behind it is gone.
  GMultiplayerListener* asListener = form;
  ASSERT_EQ(Client().HasListener(asListener), 1);
  app->RunCommandString("cmCloseDialog(MainForm);cmShowMainMenu(main_menu.xml)");
  for (int i = 0; i < 100 && app->GetGameForm() != nullptr; ++i) Frames(1);
  ASSERT_EQ(app->GetGameForm(), nullptr);
  Answer("doGame", "Bob,0512034561");  // under ASan, a freed form or log would be reported here
  EXPECT_EQ(Client().HasListener(asListener), 0);
}

}  // namespace
