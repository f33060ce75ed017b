#pragma once
// Makes the built-in commands by name. The game's factory derives from it
// and asks it first; both report why a command could not be made through
// the error text, which the GUI core puts into its log line.

#include "gui/command/GCommandArgs.h"

class GBaseApp;
class GCommand;

class GStdCommandFactory {
 public:
  static constexpr int kErrorSize = 300;

  GStdCommandFactory() = default;
  GStdCommandFactory(const GStdCommandFactory&) = delete;
  GStdCommandFactory& operator=(const GStdCommandFactory&) = delete;
  virtual ~GStdCommandFactory() = default;

  virtual void SetOwner(GBaseApp* core) { owner = core; }
  // The command, named and initialised, or null with the error text set
  // ("Class not declared", "Invalid parameter", "Error creating class").
  virtual GCommand* Create(const char* name, const char* arguments);

  // Empty after a successful Create.
  const char* GetErrorText() const { return errorText; }
  void ClearError() { errorText[0] = '\0'; }
  void SetError(const char* text);
  // Gives a made command its name; nothing when either is null.
  static void NameCommand(GCommand* command, const char* name);
  // Sets "Invalid parameter", deletes the command and returns null.
  GCommand* FailInvalidParameter(GCommand* command);

 protected:
  // Field i of the argument text given to the Create under way, or null.
  const char* Argument(int i);
  // The built-in command of that name, initialised, or null with the error
  // text set; `known` tells whether the name was one of them.
  GCommand* CreateBuiltIn(const char* name, bool& known);

  GBaseApp* owner = nullptr;
  GCommandArgs args{','};
  const char* argumentText = nullptr;
  char errorText[kErrorSize] = {};
};
