#pragma once
// The top-ten screen ("top_scores.xml"): one of the three tables in a list
// box of two columns ("lbPlayrerName", "lbPlayrerScore" in "lbTop10Cont"),
// the radio buttons "rbstat0".."rbstat2" of the group "StatMode" that choose
// the table (the profile's iTop10Mode), and "btnClear", which empties the
// table shown. The online table is the list the lobby sends, shown as it
// comes whatever table is chosen: the form listens to the lobby while it
// exists, and asks for the list whenever the online table is chosen. Until
// the list comes the line "lblOnlineStatus" over it says that the lobby is
// being asked, and then, when the lobby answers that its server cannot be
// reached or says nothing for kPatienceMs, that it cannot be reached.

#include "app/online/GMultiplayerClient.h"
#include "base/text/GWideString.h"
#include "gui/core/GControlListener.h"
#include "gui/dialog/GDialog.h"
#include "gui/dialog/GDialogNormalState.h"

class GBaseControl;
class GDialogData;
class GGameApp;
class GTopScores;

class GTopScoresForm : public GDialog, public GMultiplayerListener {
 public:
  static constexpr const char* kFile = "top_scores.xml";
  static constexpr int kOnlineMode = 2;

  // Stops listening to the lobby.
  ~GTopScoresForm() override;
  // Opens the dialog file, listens to the lobby and, with the online table
  // chosen, asks it for the list; 0 when the file cannot be opened.
  int Open(GGameApp* owner);
  // The lobby's online list: records "name,score" separated by ";", the
  // first ten shown. Records without "," are skipped.
  void OnTop10(const GWideString& text) override;
  // A connection error while the online list is awaited: the lobby cannot
  // be reached.
  void OnGame(int code) override;
  // The lobby that says nothing for kPatienceMs counts as unreachable.
  int Update() override;
  GGameApp* GetApp() const { return app; }

  // Asks the lobby for the online list (with the online table chosen), or
  // stops waiting for it (another table); the status line follows.
  void AskOnline(int asked);
  // Shows the status line as the lobby's answer stands; the window state
  // calls it again once it has reset the controls.
  void ShowOnlineStatus();

  static constexpr uint32_t kPatienceMs = 10000;
  enum OnlineStatus { osNone, osAsking, osUnreachable };
  int GetOnlineStatus() const { return status; }

 private:
  GGameApp* app = nullptr;
  GMultiplayerClient* client = nullptr;
  int status = osNone;
  uint32_t askedAt = 0;
};

class GTop10NormalState : public GDialogNormalState {
 public:
  // Fills the list with the profile's table and checks its radio button.
  int Enter() override;
  GString GetName() const override { return "GTop10NormalState"; }
};

class GTop10WndControlListener : public GControlListener {
 public:
  void SetOwner(GBaseApp* core) override;
  // Takes the checked radio button as the profile's table, asks the lobby
  // for the online list when that is the one, and refills the list,
  // whatever control reported; 0 only without an application.
  int OnControlEvent(GDialog* dialog, GDialogData* data, GBaseControl* control, GBaseControl* group) override;
  int OnNotify(GDialog*, GDialogData*, GBaseControl*, GBaseControl*) override { return 0; }

 private:
  GGameApp* app = nullptr;
};

namespace top10 {

// Shows table `mode` of the tables in the dialog's list: the named entries
// in the name column, the scored ones in the score column. "btnClear" is
// enabled only for a local table (0 or 1) with a name in it. The number of
// names shown; -1, with the list and the button untouched, when the list or
// one of its columns is missing.
int FillList(GDialogData* data, GTopScores& tables, int mode);
// Checks "rbstat<mode>" of "StatMode" and unchecks the other two.
void SelectMode(GDialogData* data, int mode);
// The highest-numbered checked "rbstat<n>", or -1 when none is checked.
int CheckedMode(GDialogData* data);

}  // namespace top10
