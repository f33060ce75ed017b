#pragma once
// The commands the GUI itself knows: closing the program or dialogs,
// showing a dialog, holding back and releasing the queue while dialogs
// settle, repainting and rebuilding for a new skin. Dialog and file names
// are kept to 49 characters; Init refuses a longer one rather than aim at
// a different dialog.

#include "gui/command/GCommand.h"

class GBaseApp;
class GCommandInvoker;
class GDialog;
class GDialogData;
class GDialogStack;

class GEmptyCommand : public GCommand {
 public:
  // Shows "PREVED! GEmptyCommand executed!" in the Alert box.
  int Execute() override;
};

// A command on the main window; Init fails without one.
class GWindowCommand : public GCommand {
 public:
  int Init(GDialogStack* window);

 protected:
  GDialogStack* mainWindow = nullptr;
};

class GCloseCommand : public GWindowCommand {
 public:
  // Asks the window to close.
  int Execute() override;
  int GetPriority() const override { return kHighPriority; }
};

class GChangeSkinCommand : public GWindowCommand {
 public:
  // Rebuilds every open dialog from its file.
  int Execute() override;
};

class GCancelWaitCommand : public GCommand {
 public:
  int Init(GCommandInvoker* commandInvoker);
  int Execute() override;
  int GetPriority() const override { return kHighPriority; }

 private:
  GCommandInvoker* invoker = nullptr;
};

class GWaitEndStateCommand : public GCommand {
 public:
  // `threshold` is the decimal text of the priority to hold back below;
  // null for kHighPriority.
  int Init(GCommandInvoker* commandInvoker, const char* threshold);
  int Execute() override;

 private:
  GCommandInvoker* invoker = nullptr;
  int threshold = kHighPriority;
};

class GUnLockCommand : public GCommand {
 public:
  int Init(GBaseApp* owner);
  int Execute() override;
  int GetPriority() const override { return kHighPriority; }

 private:
  GBaseApp* core = nullptr;
};

constexpr int kDialogNameSize = 50;

class GShowDialogCommand : public GCommand {
 public:
  // Fails without a core or without a file name.
  int Init(GBaseApp* owner, const char* dialogFile);
  // Opens the dialog from its file and pushes it; while it is still
  // appearing after the push, only high-priority commands run.
  int Execute() override;

 protected:
  GDialog* OpenDialog(GDialogData** data);
  void HoldQueueWhileAppearing(GDialog* dialog);

  GBaseApp* core = nullptr;
  char fileName[kDialogNameSize] = {};
};

// Opens a dialog and then lets the derived command attach what it needs.
class GShowDialogHookCommand : public GShowDialogCommand {
 public:
  int Execute() override;
  virtual void OnDialogShown(GDialog* /*dialog*/, GDialogData* /*data*/) {}
};

// A command aimed at one dialog, named or (with no name) the top one.
class GDialogCommand : public GCommand {
 public:
  int Init(GDialogStack* window, const char* dialogName);
  virtual GDialog* FindTarget();

 protected:
  GDialogStack* mainWindow = nullptr;
  char name[kDialogNameSize] = {};
};

class GCloseDialogCommand : public GDialogCommand {
 public:
  // A named dialog goes to CanDelete; without a name the top dialog does
  // and is taken off the stack at once.
  int Execute() override;
};

class GCloseTopCommand : public GDialogCommand {
 public:
  int Execute() override;
};

class GRepaintTopDialogCommand : public GDialogCommand {
 public:
  int Execute() override;
  int GetPriority() const override { return kHighPriority; }
};

class GDisappearDialogCommand : public GDialogCommand {
 public:
  // Fails without a core or without a main window.
  int InitWithCore(GBaseApp* owner, const char* dialogName);
  int Execute() override;

 private:
  GBaseApp* core = nullptr;
};
