/*
 * Runs the lobby's chat and login screens and keeps a scrolled list in step with its slider. On
 * entry the chat screen registers with the multiplayer client, lends its list and edit to the
 * shared chat input and joins the chat; its destructor undoes this. In between, Update flushes
 * waiting lines each frame and OnChatCount fills the online label. The scroll listener finds a
 * slider and list among the controls it is given and copies the position from whichever side
 * changed. The login screen stores the typed name and password on Enter.
 */
#include "app/screens/GChatScreens.h"

#include "app/core/ControlText.h"
#include "app/online/GChatInput.h"
#include "app/core/GGameApp.h"
#include "app/screens/GMenuStates.h"
#include "base/data/GDictionary.h"
#include "gui/core/GBaseControl.h"
#include "gui/core/GBaseGroupControl.h"
#include "gui/core/GCAnimator.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/controls/GListBox.h"
#include "gui/controls/GSliderBar.h"
#include "gui/text/GTextColumn.h"
#include "gui/text/GTextEdit.h"

namespace {

constexpr int kEnterKey = 13;

// The initialiser exists for its side effect: it registers both state classes under their names at
// program start. The sum merely joins the two calls in one constant.
const int kRegistered = RegisterDialogState<GChatNormalState>("GChatNormalState") +
                        RegisterDialogState<GLoginNormalState>("GLoginNormalState");

// Compares the reported class name exactly, and the static_casts below rely on it. A class derived
// from GListBox that reports a name of its own does not match.
bool IsClass(GBaseControl* control, const char* name) {
  return control != nullptr && control->GetClassName() == name;
}

GBaseControl* Find(GDialogState& state, const char* name) {
  return state.GetData() != nullptr ? state.GetData()->FindControl(name) : nullptr;
}

GBaseControl* FindIn(GBaseControl* group, const char* name) {
  return group != nullptr ? group->FindChild(name) : nullptr;
}

// Takes the slider and the list box among the controls, stopping once both
// are found.
template <class At>
void Collect(int count, At at, GSliderBar*& slider, GListBox*& list) {
  // A slot filled by an earlier run counts as found. While one kind is still missing, a further
  // match of the other kind replaces the one held.
  for (int i = 0; i < count && (slider == nullptr || list == nullptr); ++i) {
    GBaseControl* c = at(i);
    if (IsClass(c, "GSliderBar")) slider = static_cast<GSliderBar*>(c);
    if (IsClass(c, "GListBox")) list = static_cast<GListBox*>(c);
  }
}

}  // namespace

// --- chat ---

GChatNormalState::~GChatNormalState() { LeaveLobbyChat(); }

// Closed by Esc or by the program rather than by btnClose, the screen still
// leaves the lobby's chat. The chat input lives as long as the client.
void GChatNormalState::LeaveLobbyChat() {
  // The client may be gone before this screen, so nothing is called on it or on the chat input
  // until IsLive agrees.
  if (GMultiplayerClient::IsLive(client)) {
    client->RemoveListener(this);
    // Skipped when btnClose has already sent the quit.
    if (client->IsInChat() != 0) client->QuitChat();
    // Another chat screen may have bound its own list by now, and that binding must survive.
    // Without a list of its own, this screen unbinds in any case.
    if (chatInput != nullptr && (list == nullptr || chatInput->GetList() == list))
      chatInput->Bind(nullptr, nullptr);
  }
  client = nullptr;
  chatInput = nullptr;
  app = nullptr;
}

int GChatNormalState::Enter() {
  (void)kRegistered;
  const int result = GDialogNormalState::Enter();
  app = GameAppOf(*this);
  if (app == nullptr) return result;
  client = &app->GetMultiplayerClient();
  chatInput = app->GetChatInput();
  // The check keeps a repeated Enter from raising the duplicate-listener alert. Registration comes
  // before GetChatCount so that the answer finds this screen.
  if (client->HasListener(this) == 0) client->AddListener(this);
  online = Find(*this, "lblOnline");
  GBaseControl* container = Find(*this, "lbChatContainerIn");
  auto* edit = dynamic_cast<GTextEdit*>(Find(*this, "edChatEdit"));
  auto* slider = dynamic_cast<GSliderBar*>(FindIn(container, "slChatSlider"));
  client->GetChatCount();
  if (slider != nullptr) {
    // The chat starts with its slider at the end, disabled and hidden; GScrolListBoxListener
    // resets it once the text outgrows a page.
    slider->SetValue(slider->GetMax());
    slider->Disable();
    slider->Hide();
  }
  auto* box = dynamic_cast<GListBox*>(container);
  if (box != nullptr) box->SetScrollType(1);
  list = box;
  // Bound before DoChat, because lines that arrive while no list is bound are dropped.
  if (chatInput != nullptr) chatInput->Bind(box, edit);
  // DoChat sends the client's user name, so the current profile's name must be set first.
  client->SetUserName(app->GetProfileStore().current.name);
  client->DoChat();
  // The arrow buttons become invisible and inactive and the container is disabled, while the text
  // list inside it is set to full opacity.
  if (container != nullptr && slider != nullptr) {
    for (const char* name : {"btnUp", "btnDown"}) {
      if (GBaseControl* button = FindIn(container, name)) {
        button->Disable();
        SetLookAlpha(button, 0);
      }
    }
    container->Disable();
    SetLookAlpha(FindIn(container, "lbChatList"), 255);
  }
  return result;
}

int GChatNormalState::OnChar(int ch) {
  GDialogData* d = GetData();
  GBaseControl* edit = Find(*this, "edChatEdit");
  // Typing reaches the chat edit even when another control has the key focus. With the focus
  // already there, the character is left to the base handler below.
  if (d != nullptr && app != nullptr && d->GetKeyFocusControl() != edit) {
    if (GChatInput* chat = app->GetChatInput()) chat->Type(ch);
  }
  // Runs before the base class sees the key, so the command works on the line as typed so far.
  if (ch == kEnterKey && app != nullptr) app->RunCommandString("cmSendToChat");
  return GDialogNormalState::OnChar(ch);
}

int GChatNormalState::Update() {
  // Lines held back by AddLine are brought into view here, once per frame, before the base update.
  if (app != nullptr && app->GetChatInput() != nullptr) app->GetChatInput()->Flush();
  return GDialogNormalState::Update();
}

void GChatNormalState::OnChatCount(const GWideString& count) {
  if (online == nullptr || app == nullptr) return;
  GDictionary* dictionary = app->GetDictionary();
  GWideString text =
      dictionary != nullptr ? dictionary->Lookup("lblChatOnline") : GWideString("lblChatOnline");
  text.Append(' ');
  // Only the first word of the answer is shown: "12 players" gives the label text followed by
  // "12". An empty count leaves the label text alone.
  const GArray<GWideString> words = count.Split(GWideString(" "));
  if (words.Count() > 0) text.Append(*words.At(0));
  SetControlText(online, text);
}

int GChatWndControlListener::OnControlEvent(GDialog*, GDialogData* data, GBaseControl* control,
                                            GBaseControl*) {
  if (control != nullptr && control->GetName() == "btnClose") {
    GBaseControl* edit = data != nullptr ? data->FindControl("edChatEdit") : nullptr;
    // Moves the edit's look far outside the window. The QuitChat below also clears the in-chat
    // state, so the screen's destructor does not send a second one.
    if (edit != nullptr && edit->GetAnimator() != nullptr) edit->GetAnimator()->SetPos(-1000, -1000);
    if (auto* app = dynamic_cast<GGameApp*>(owner)) app->GetMultiplayerClient().QuitChat();
  }
  return 1;
}

// --- scrolled list ---

int GScrolListBoxListener::OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control,
                                          GBaseControl* group) {
  if (control == nullptr) return 0;
  const GWideString name = control->GetName();
  if (name == "btnUp" || name == "btnDown") {
    GBaseControl* slider = FindIn(group, "slChatSlider");
    // A click counts only while the slider is idle, but the event is reported as handled either
    // way.
    if (slider != nullptr && slider->IsIdle() != 0) OnNotify(dialog, data, control, group);
    return 1;
  }
  return 0;
}

int GScrolListBoxListener::OnNotify(GDialog*, GDialogData* data, GBaseControl* control, GBaseControl* group) {
  if (control == nullptr) return 0;
  // An event is dropped when neither the control nor its group is a list box or slider. A null
  // group lets the event through.
  if (!IsClass(control, "GListBox") && !IsClass(control, "GSliderBar") && group != nullptr &&
      !IsClass(group, "GListBox"))
    return 0;
  GSliderBar* slider = nullptr;
  GListBox* list = nullptr;
  if (data != nullptr)
    Collect(
        data->GetControlCount(), [data](int i) { return data->GetControl(i); }, slider, list);
  // The dialog's own controls are searched first, then the children of a plain group. A list box
  // given as the group replaces any list found so far, and a slider inside the chosen list
  // replaces any other, so that both belong together.
  if ((slider == nullptr || list == nullptr) && IsClass(group, "GBaseGroupControl")) {
    auto* plain = static_cast<GBaseGroupControl*>(group);
    Collect(
        plain->GetChildCount(), [plain](int i) { return plain->GetChild(i); }, slider, list);
  }
  if (IsClass(group, "GListBox")) list = static_cast<GListBox*>(group);
  if (list != nullptr) {
    for (int i = 0; i < list->GetChildCount(); ++i) {
      if (!IsClass(list->GetChild(i), "GSliderBar")) continue;
      slider = static_cast<GSliderBar*>(list->GetChild(i));
      break;
    }
  }
  if (slider == nullptr || list == nullptr) return 0;
  auto* column = dynamic_cast<GBaseTextColumn*>(list->GetMainColumn(0));
  if (column == nullptr) return 0;
  // More lines than fit on a page bring a disabled slider and list back; the resets are not
  // repeated while the slider is enabled. With a shorter text, a disabled slider ends the work
  // here.
  if (column->GetCount() > column->GetPageSize()) {
    if (slider->IsDisabled() != 0) {
      slider->Reset();
      list->Reset();
    }
  } else {
    if (slider->IsIdle() == 0) slider->Disable();
    if (slider->IsDisabled() != 0) return 0;
  }
  if (column->GetCount() == 0) return 0;
  int maximum = column->GetCount() - column->GetPageSize();
  if (maximum < 0) maximum = 0;
  if (maximum != slider->GetMax()) slider->SetRange(0, static_cast<int16_t>(maximum));
  // A moved slider scrolls the text. For a button the slider follows the column's top line
  // instead, and for the list it is sent to the end.
  if (control == slider) {
    column->SetTop(slider->GetValue());
    column->Refresh();
  } else if (!IsClass(control, "GButton")) {
    // The line count is never below the maximum, so it asks for the end. It is capped at 32767
    // because the slider takes 16-bit values.
    slider->SetValue(static_cast<int16_t>(column->GetCount() > 32767 ? 32767 : column->GetCount()));
  } else {
    slider->SetValue(static_cast<int16_t>(column->GetTop()));
  }
  return 1;
}

// --- login ---

int GLoginNormalState::Enter() {
  GDialogNormalState::Enter();
  GGameApp* app = GameAppOf(*this);
  if (app == nullptr) return 0;
  for (const char* name : {"edLogin", "edPassword"}) {
    if (auto* edit = dynamic_cast<GTextEdit*>(Find(*this, name))) edit->SetActive(0);
  }
  // The player who logs in to a lobby that cannot be reached is told so
  // before OK closes the screen.
  if (GBaseControl* offline = Find(*this, "lblLobbyOffline")) {
    // Reflects the last answer received earlier; nothing is requested here, so the label does not
    // change while the screen is open.
    if (app->GetMultiplayerClient().IsUnreachable() != 0) {
      SetControlText(offline, app->DictionaryText("lblLobbyOffline", "The lobby cannot be reached."));
    } else {
      offline->Hide();
    }
  }
  return 1;
}

int GLoginNormalState::OnKeyDown(int key) {
  GGameApp* app = GameAppOf(*this);
  if (app == nullptr) return 0;
  // Both fields are copied into the current profile before the base class handles Enter, because
  // that may close the screen and its edits. Other keys store nothing.
  if (key == kEnterKey) {
    GProfileEntry& current = app->GetProfileStore().current;
    current.login = GetControlText(Find(*this, "edLogin"));
    current.password = GetControlText(Find(*this, "edPassword"));
  }
  return GDialogNormalState::OnKeyDown(key);
}
