#pragma once
// The GUI's application window: it owns the open dialogs as a stack and the
// GUI core, routes all input to the top dialog only (a left press and a
// left release at most once per frame; a later one waits, with the mouse
// input after it, for the frames that follow), and runs the frame step:
// finished dialogs are deleted, the queued commands run, uncovered dialogs
// are repainted and the top dialog is updated, which draws and presents it.

#include <cstddef>
#include <vector>

#include "base/containers/GArray.h"
#include "platform/window/GAppWindow.h"

class GBaseApp;
class GDialog;

class GDialogStack : public GAppWindow {
 public:
  // The factory makes the window's back buffer, which every dialog draws into.
  explicit GDialogStack(GBackBufferFactory makeBackBuffer) : GAppWindow(makeBackBuffer) {}
  // Deletes the dialogs from the bottom up, then the core.
  ~GDialogStack() override;
  // Deletes every dialog, as the destructor does first (what a dialog saves
  // as it goes is saved); the app stays.
  void DeleteDialogs();

  bool OnCreate() override { return false; }
  void OnUpdate(int elapsedMs) override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;
  void OnRButtonDblClk(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnKeyDown(int key) override;
  void OnKeyUp(int key) override;
  void OnChar(int ch) override;
  void OnMouseMove(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  void OnRButtonUp(int x, int y) override;
  void OnActivate() override;

  // Takes ownership of the core; 1.
  virtual int SetApp(GBaseApp* app);
  // Puts the dialog on top (the one below waits) and starts its appear;
  // nonzero when it is a popup, whose veil then shows.
  virtual int PushDialog(GDialog* dialog);
  // Deletes the dialog at the index; the count left.
  virtual int RemoveDialogAt(int index);
  // Deletes the top dialog unless it is the only one; the count left.
  virtual int PopDialog();
  virtual GDialog* GetTopDialog() const { return top; }
  virtual GDialog* GetDialogAt(int index) const;
  // The lowest dialog of that name, or null.
  virtual GDialog* FindDialogByName(const char* name) const;
  virtual int GetDialogCount() const { return dialogs.Count(); }
  // Null is ignored.
  virtual void AddPendingRepaint(GDialog* dialog);
  // Rebuilds every open dialog from its file (a skin change); closes the
  // window when only finished dialogs were open.
  virtual int ReloadDialogs();
  virtual void OnPushing(GDialog* /*previousTop*/, GDialog* /*newTop*/) {}
  virtual void OnTopChanged(GDialog* /*newTop*/) {}
  // Shows the veil of the top popup only and redraws the queued dialogs.
  virtual void ProcessPendingRepaints();
  virtual void ForgetPendingRepaint(GDialog* dialog);

  // The system clipboard's text into the core's clipboard buffer; its length.
  int ReadSystemClipboard();
  // The core's clipboard buffer, up to its terminator, onto the system clipboard.
  void WriteSystemClipboard();

  GBaseApp* GetApp() const { return core; }

 protected:
  // Deletes every dialog in CanDelete, from the top down; true when any was.
  bool DeleteFinishedDialogs();

  GBaseApp* core = nullptr;
  GDialog* top = nullptr;
  GArray<GDialog*> dialogs;
  GArray<GDialog*> pendingRepaints;
  GDialog* lastReportedTop = nullptr;
  int pressTaken = 0;
  int releaseTaken = 0;

 private:
  enum MouseInputKind { miPress, miRelease, miDoubleClick, miMove };
  struct MouseInput {
    MouseInputKind kind;
    int x;
    int y;
  };
  // A click the player made before the frame took the last one is the
  // player's all the same: one made as soon as a box the last click opened
  // had closed, or while the machine left the game no time for a frame.
  // Such input is held, in order, and given in the frames that follow; a
  // run of held moves is one move. An inactive window runs no frames: what
  // it holds is dropped when it is activated again, and beyond this many
  // the newest is dropped.
  static constexpr std::size_t kMostHeldInput = 64;
  void TakeOrHold(const MouseInput& input);
  bool TakenThisFrame(MouseInputKind kind) const;
  void Give(const MouseInput& input);
  // At the end of a frame: what waits, up to the next press or release the
  // new frame has taken.
  void GiveHeldInput();
  std::vector<MouseInput> heldInput;
};
