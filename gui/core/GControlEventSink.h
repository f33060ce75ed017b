#pragma once
// What a control tells the dialog or group that holds it: a click, and a
// change of its value.

class GBaseControl;

class GControlEventSink {
 public:
  virtual ~GControlEventSink() = default;
  virtual int OnControlEvent(GBaseControl* control) = 0;
  virtual int Notify(GBaseControl* control) = 0;
};
