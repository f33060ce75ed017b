#pragma once
// The base of every action a screen triggers. A command is made by name
// from a command string, queued on the invoker and run in a later frame;
// each concrete class adds an Init, whose arguments are its own, and the
// factory that makes the command calls it before queueing.

#include "base/text/GString.h"

class GCommand {
 public:
  GCommand() = default;
  GCommand(const GCommand&) = delete;
  GCommand& operator=(const GCommand&) = delete;
  virtual ~GCommand() = default;

  // The invoker ignores the result.
  virtual int Execute() = 0;
  virtual int Undo() { return 0; }
  virtual GString GetName() const { return name; }
  // 0 is ordinary; kHighPriority runs while a dialog is settling.
  virtual int GetPriority() const { return 0; }
  // The text the invoker's dump shows.
  virtual GString Describe() const { return GetName(); }

  // The name the command was asked for under; empty until the factory sets it.
  void SetName(const char* text) { name = GString(text); }

  static constexpr int kHighPriority = 1024;

 private:
  GString name;
};
