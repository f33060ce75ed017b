#pragma once
// Reads a dialog file into its dialog: the dialog's name and keys, its six
// state handlers by class name (the standard ones where the file names none
// or one that is not registered), its listeners, the user-data object and
// the controls with their looks, in file order (later ones on top).
// Failures of single controls, looks, listeners and states are logged and
// skipped; only a file that cannot be read or has no "Dialog" root fails.

class GBaseControl;
class GDataset;
class GDialog;
class GDialogState;
class GDialogStateFactory;
class GHtmlLog;
class GListenerFactory;

class GDialogBuilderNewDataset {
 public:
  // The error codes ReportError knows.
  enum Error {
    kNotInitialised = 0,
    kFileNotFound = 1,
    kFileNotLoaded = 2,
    kEmptyFileName = 3,
    kBadAppearState = 4,
    kBadInvisibleState = 5,
    kBadCanDeleteState = 6,
    kBadWaitState = 7,
    kBadDisappearState = 8,
    kBadNormalState = 9,
    kNoStateFactory = 10,
  };

  GDialogBuilderNewDataset() = default;
  GDialogBuilderNewDataset(const GDialogBuilderNewDataset&) = delete;
  GDialogBuilderNewDataset& operator=(const GDialogBuilderNewDataset&) = delete;
  virtual ~GDialogBuilderNewDataset() = default;

  void Init(GDialog* owner, GDialogStateFactory* stateRegistry, GListenerFactory* listenerFactory,
            GHtmlLog* htmlLog);
  // Builds from skinFolder + the dialog's file name (the folder carries its
  // own trailing separator); 1 when built.
  int BuildDialog(const char* skinFolder);
  int LoadStates(GDataset* root);
  int LoadListeners(GDataset* root);
  // Logs the code's message with the dialog's file name.
  void ReportError(int code);

 private:
  void ReadDialogKeys(GDataset* root);
  void LoadControls(GDataset* root);
  void ApplyPopupRule(int position, const GBaseControl& control);
  GDialogState* MakeState(GDataset* root, int stateId);

  GDialog* dialog = nullptr;
  GDialogStateFactory* states = nullptr;
  GListenerFactory* listeners = nullptr;
  GHtmlLog* log = nullptr;
};
