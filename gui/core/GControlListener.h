#pragma once
// The listeners a dialog file names: they are offered a dialog's control
// events in turn until one takes it. Listeners called by a group control get
// no dialog and no data block.

class GBaseApp;
class GBaseControl;
class GDialog;
class GDialogData;

class GControlListener {
 public:
  virtual ~GControlListener() = default;
  virtual void SetOwner(GBaseApp* /*core*/) {}
  // A control was clicked; `group` is the group that relays it, or null.
  // Nonzero: handled, no later listener is asked.
  virtual int OnControlEvent(GDialog* /*dialog*/, GDialogData* /*data*/, GBaseControl* /*control*/,
                             GBaseControl* /*group*/) {
    return 0;
  }
  // A control announced a change of its value.
  virtual int OnNotify(GDialog* /*dialog*/, GDialogData* /*data*/, GBaseControl* /*control*/,
                       GBaseControl* /*group*/) {
    return 0;
  }
  // A pair of values offered by the dialog's owner.
  virtual int OnDialogEvent(GDialog* /*dialog*/, GDialogData* /*data*/, int /*a*/, int /*b*/) { return 0; }
};
