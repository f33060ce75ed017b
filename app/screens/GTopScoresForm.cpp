/*
 * Two sources feed the same pair of text columns: FillList copies a table out of GTopScores, and
 * OnTop10 parses the text the lobby sends. The profile's iTop10Mode carries the choice of table:
 * the control listener writes it from the radio buttons, and Open and Enter read it back. The
 * form's status follows the online request: AskOnline starts a wait, and OnTop10, OnGame or the
 * timeout in Update ends it. Either fill must call ClearedColumns before adding lines and Show
 * after them.
 */
#include "app/screens/GTopScoresForm.h"

#include <cstdio>

#include "app/core/GGameApp.h"
#include "app/screens/GMenuStates.h"
#include "app/core/GTopScores.h"
#include "app/core/ControlText.h"
#include "base/math/Ticks.h"
#include "gui/core/GBaseControl.h"
#include "gui/dialog/GDialogData.h"
#include "gui/dialog/GDialogStateFactory.h"
#include "gui/text/GTextColumn.h"

namespace {

// The initialiser runs with the other statics and registers the state under the same text GetName
// returns; Open mentions the constant so that it counts as used.
const int kRegistered = RegisterDialogState<GTop10NormalState>("GTop10NormalState");

constexpr int kShownRecords = 10;

struct Columns {
  GBaseTextColumn* names = nullptr;
  GBaseTextColumn* scores = nullptr;
};

// Both columns of the list, emptied; false (and nothing emptied) when the
// list or a column is missing.
bool ClearedColumns(GDialogData* data, Columns& out) {
  GBaseControl* list = ControlNamed(data, "lbTop10Cont");
  if (list == nullptr) return false;
  // dynamic_cast gives null for a null child as well as for a control of another type, so the one
  // test below covers both.
  out.names = dynamic_cast<GBaseTextColumn*>(list->FindChild("lbPlayrerName"));
  out.scores = dynamic_cast<GBaseTextColumn*>(list->FindChild("lbPlayrerScore"));
  if (out.names == nullptr || out.scores == nullptr) return false;
  out.names->Clear();
  out.scores->Clear();
  return true;
}

void Show(const Columns& columns) {
  for (GBaseTextColumn* column : {columns.names, columns.scores}) {
    column->SetTop(0);
    column->Refresh();
  }
}

GBaseControl* ModeButton(GDialogData* data, int mode) {
  GBaseControl* group = ControlNamed(data, "StatMode");
  if (group == nullptr) return nullptr;
  char name[16];
  std::snprintf(name, sizeof name, "rbstat%d", mode);
  return group->FindChild(name);
}

// The pieces between separators, empty ones kept: "a;;b" gives three.
GArray<GWideString> Fields(const GWideString& text, char16_t separator) {
  GArray<GWideString> fields;
  GWideString piece;
  for (int i = 0; i < text.Length(); ++i) {
    if (text.At(i) == separator) {
      fields.Add(piece);
      piece.Clear();
    } else {
      piece.Append(text.At(i));
    }
  }
  // The last piece has no separator behind it, so it is added here: "a;" gives "a" and an empty
  // piece, and an empty text gives one empty piece.
  fields.Add(piece);
  return fields;
}

}  // namespace

namespace top10 {

int FillList(GDialogData* data, GTopScores& tables, int mode) {
  Columns columns;
  if (!ClearedColumns(data, columns)) return -1;
  int names = 0;
  for (int i = 0; i < tables.GetEntriesPerMode(); ++i) {
    const GTopScoreEntry* entry = tables.GetEntry(mode, i);
    if (entry == nullptr) break;
    if (entry->name[0] != 0) {
      columns.names->AddItem(entry->GetName());
      ++names;
    }
    if (entry->GetScore() != 0) {
      // A 32-bit unsigned number has at most 10 digits, so with its terminator it needs 11 of the
      // 16 bytes.
      char score[16];
      std::snprintf(score, sizeof score, "%u", static_cast<unsigned>(entry->GetScore()));
      columns.scores->AddItem(score);
    }
  }
  Show(columns);
  if (GBaseControl* clear = ControlNamed(data, "btnClear")) {
    if (mode != 2 && names > 0) {
      clear->Reset();
    } else {
      clear->Disable();
    }
  }
  return names;
}

void SelectMode(GDialogData* data, int mode) {
  for (int n = 0; n < GTopScores::kModes; ++n) {
    // Buttons that are missing are passed over, and a mode outside 0..kModes-1 leaves those found
    // unchecked.
    if (GBaseControl* button = ModeButton(data, n)) button->SetChecked(n == mode ? 1 : 0);
  }
}

int CheckedMode(GDialogData* data) {
  int mode = -1;
  for (int n = 0; n < GTopScores::kModes; ++n) {
    GBaseControl* button = ModeButton(data, n);
    if (button != nullptr && button->IsChecked() != 0) mode = n;
  }
  return mode;
}

}  // namespace top10

// --- the form ---

GTopScoresForm::~GTopScoresForm() {
  // The client is still null when Open failed or had no application, so IsLive is asked before the
  // pointer is used.
  if (GMultiplayerClient::IsLive(client)) client->RemoveListener(this);
}

int GTopScoresForm::Open(GGameApp* owner) {
  (void)kRegistered;
  app = owner;
  if (GDialog::Open(owner, kFile) == 0) return 0;
  if (app == nullptr) return 1;
  client = &app->GetMultiplayerClient();
  // Listening starts before AskOnline sends the request, so that even an answer delivered during
  // that call is heard.
  client->AddListener(this);
  AskOnline(app->GetProfileStore().iTop10Mode == kOnlineMode ? 1 : 0);
  return 1;
}

void GTopScoresForm::AskOnline(int asked) {
  status = osNone;
  if (asked != 0 && client != nullptr) {
    // Status and start time are set before the request goes out, because OnGame ignores errors
    // unless the status is osAsking. Asking again while waiting restarts the full patience period.
    status = osAsking;
    askedAt = GetTicks();
    client->GetTop10();
  }
  ShowOnlineStatus();
}

void GTopScoresForm::ShowOnlineStatus() {
  GBaseControl* line = ControlNamed(GetControlData(), "lblOnlineStatus");
  if (line == nullptr) return;
  if (status == osNone || app == nullptr) {
    line->Hide();
    return;
  }
  SetControlText(line, status == osAsking ? app->DictionaryText("lblLobbyAsking", "Asking the lobby...")
                                          : app->DictionaryText("lblLobbyOffline", "The lobby cannot be reached."));
  line->Reset();
}

void GTopScoresForm::OnGame(int code) {
  // An error that comes after the list has arrived, or after the wait has timed out, changes
  // nothing.
  if (status != osAsking || code != kConnectionError) return;
  status = osUnreachable;
  ShowOnlineStatus();
}

int GTopScoresForm::Update() {
  // With 32-bit ticks the unsigned difference survives a wrap of the counter: asked at 4294967000
  // and now at 9704 gives 296 + 9704 = 10000, which ends the wait.
  if (status == osAsking && GetTicks() - askedAt >= kPatienceMs) {
    status = osUnreachable;
    ShowOnlineStatus();
  }
  return GDialog::Update();
}

// Records without a "," (an empty text, a trailing ";", a damaged record)
// are skipped: a line left empty in one column would shift the lines below
// it against the other column.
void GTopScoresForm::OnTop10(const GWideString& text) {
  // A list that comes after the timeout is still accepted and takes the "cannot be reached" line
  // away.
  if (status != osNone) {
    status = osNone;
    ShowOnlineStatus();
  }
  Columns columns;
  if (!ClearedColumns(GetControlData(), columns)) return;
  const GArray<GWideString> records = Fields(text, u';');
  int shown = 0;
  for (int i = 0; i < records.Count() && shown < kShownRecords; ++i) {
    const GArray<GWideString> parts = Fields(*records.At(i), u',');
    // "Ann,500;;Bob,300" splits into three records; the middle one has a single empty part and is
    // skipped without using up one of the ten places. Parts after the second are ignored.
    if (parts.Count() < 2) continue;
    columns.names->AddItem(*parts.At(0));
    columns.scores->AddItem(*parts.At(1));
    ++shown;
  }
  Show(columns);
}

// --- its window state and listener ---

int GTop10NormalState::Enter() {
  // The base class goes first because entering resets the controls, which would undo the button
  // states and the status line set below.
  GDialogNormalState::Enter();
  GGameApp* app = GameAppOf(*this);
  if (app == nullptr) return 1;
  const int mode = app->GetProfileStore().iTop10Mode;
  top10::FillList(data, app->GetTopScores(), mode);
  top10::SelectMode(data, mode);
  if (auto* form = dynamic_cast<GTopScoresForm*>(dialog)) form->ShowOnlineStatus();
  return 1;
}

void GTop10WndControlListener::SetOwner(GBaseApp* core) { app = dynamic_cast<GGameApp*>(core); }

int GTop10WndControlListener::OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl*, GBaseControl*) {
  if (app == nullptr) return 0;
  const int checked = top10::CheckedMode(data);
  // With no button checked the profile keeps its mode, and the refill below uses that one.
  if (checked >= 0) app->GetProfileStore().iTop10Mode = checked;
  auto* form = dynamic_cast<GTopScoresForm*>(dialog);
  if (form != nullptr) {
    // Passing 0 for a local table also ends a wait still running from the online one.
    form->AskOnline(checked == GTopScoresForm::kOnlineMode ? 1 : 0);
  } else if (checked == GTopScoresForm::kOnlineMode) {
    app->GetMultiplayerClient().GetTop10();
  }
  // The stored table is shown at once; a lobby list that arrives later empties the columns again
  // in OnTop10.
  top10::FillList(data, app->GetTopScores(), app->GetProfileStore().iTop10Mode);
  return 1;
}
