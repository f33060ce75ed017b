/*
 * Looks a name up in a table whose rows pair a maker with its initialiser, and hands out a command
 * only when both succeed. Create splits the argument text, CreateBuiltIn finds the row, makes the
 * object and initialises it with the first argument, and Create then names it. A derived factory
 * can call CreateBuiltIn itself and use the known flag to tell a foreign name from a built-in one
 * that failed. The caller owns the returned command.
 */
#include "gui/command/GStdCommandFactory.h"

#include <cstring>
#include <new>

#include "base/text/TextRoutines.h"
#include "gui/command/BuiltInCommands.h"
#include "gui/core/GBaseApp.h"

namespace {

GDialogStack* WindowOf(GBaseApp* core) { return core != nullptr ? core->GetMainWindow() : nullptr; }
GCommandInvoker* InvokerOf(GBaseApp* core) { return core != nullptr ? core->GetCommandInvoker() : nullptr; }

// One such function per class gives the table a plain pointer to call; nothrow turns a failed
// allocation into the null that CreateBuiltIn checks.
template <class Command>
GCommand* Make() {
  return new (std::nothrow) Command;
}

template <class Command>
Command& As(GCommand& command) {
  // The cast is unchecked: it holds only while the init of a row names the same class as its make.
  return static_cast<Command&>(command);
}

struct BuiltIn {
  const char* name;
  GCommand* (*make)();
  // Initialises the made command from the core and the first argument; 0 on failure.
  int (*init)(GCommand& command, GBaseApp* core, const char* argument);
  // The error text of a failed init.
  const char* initError;
};

constexpr const char* kInvalidParameter = "Invalid parameter";
constexpr const char* kErrorCreatingClass = "Error creating class";
constexpr const char* kClassNotDeclared = "Class not declared";

constexpr BuiltIn kBuiltIns[] = {
    {"cmClose", Make<GCloseCommand>,
     [](GCommand& c, GBaseApp* core, const char*) { return As<GCloseCommand>(c).Init(WindowOf(core)); },
     kInvalidParameter},
    {"cmEmpty", Make<GEmptyCommand>, [](GCommand&, GBaseApp*, const char*) { return 1; }, kInvalidParameter},
    {"cmCloseDialog", Make<GCloseDialogCommand>,
     [](GCommand& c, GBaseApp* core, const char* arg) {
       return As<GCloseDialogCommand>(c).Init(WindowOf(core), arg);
     },
     kInvalidParameter},
    {"cmCloseTop", Make<GCloseTopCommand>,
     [](GCommand& c, GBaseApp* core, const char*) {
       // The null name aims the command at the top dialog, so an argument in the command string
       // has no effect here.
       return As<GCloseTopCommand>(c).Init(WindowOf(core), nullptr);
     },
     kErrorCreatingClass},
    {"cmShowDialog", Make<GShowDialogCommand>,
     [](GCommand& c, GBaseApp* core, const char* arg) { return As<GShowDialogCommand>(c).Init(core, arg); },
     kInvalidParameter},
    {"cmDisappearDialog", Make<GDisappearDialogCommand>,
     [](GCommand& c, GBaseApp* core, const char* arg) {
       return As<GDisappearDialogCommand>(c).InitWithCore(core, arg);
     },
     kInvalidParameter},
    {"cmWaitEndState", Make<GWaitEndStateCommand>,
     [](GCommand& c, GBaseApp* core, const char* arg) {
       return As<GWaitEndStateCommand>(c).Init(InvokerOf(core), arg);
     },
     kInvalidParameter},
    {"cmCancelWait", Make<GCancelWaitCommand>,
     [](GCommand& c, GBaseApp* core, const char*) { return As<GCancelWaitCommand>(c).Init(InvokerOf(core)); },
     kInvalidParameter},
    {"cmRepaintTopDialog", Make<GRepaintTopDialogCommand>,
     [](GCommand& c, GBaseApp* core, const char*) {
       return As<GRepaintTopDialogCommand>(c).Init(WindowOf(core), nullptr);
     },
     kInvalidParameter},
    {"cmUnLock", Make<GUnLockCommand>,
     [](GCommand& c, GBaseApp* core, const char*) { return As<GUnLockCommand>(c).Init(core); },
     kInvalidParameter},
    {"cmChangeSkin", Make<GChangeSkinCommand>,
     [](GCommand& c, GBaseApp* core, const char*) { return As<GChangeSkinCommand>(c).Init(WindowOf(core)); },
     kInvalidParameter},
};

}  // namespace

GCommand* GStdCommandFactory::Create(const char* name, const char* arguments) {
  ClearError();
  // Only the pointer is kept, so the text must stay valid for as long as Argument is used.
  argumentText = arguments;
  args.Split(arguments);
  bool known = false;
  GCommand* command = CreateBuiltIn(name, known);
  // A known name that failed has already set its own error, which must not be overwritten.
  if (!known) SetError(kClassNotDeclared);
  if (command == nullptr) return nullptr;
  NameCommand(command, name);
  ClearError();
  return command;
}

GCommand* GStdCommandFactory::CreateBuiltIn(const char* name, bool& known) {
  known = false;
  if (name == nullptr) return nullptr;
  for (const BuiltIn& builtIn : kBuiltIns) {
    // The match is exact and case-sensitive: "cmclose" finds nothing.
    if (std::strcmp(name, builtIn.name) != 0) continue;
    known = true;
    GCommand* command = builtIn.make();
    if (command == nullptr) {
      SetError(kErrorCreatingClass);
      return nullptr;
    }
    // Field 0 ends at the first comma, so "a.xml,b" passes "a.xml"; without arguments it is null.
    if (builtIn.init(*command, owner, Argument(0)) != 0) return command;
    delete command;
    SetError(builtIn.initError);
    return nullptr;
  }
  return nullptr;
}

const char* GStdCommandFactory::Argument(int i) { return args.GetField(i, argumentText); }

void GStdCommandFactory::SetError(const char* text) { StrCopyN(errorText, text, kErrorSize - 1); }

void GStdCommandFactory::NameCommand(GCommand* command, const char* name) {
  if (command != nullptr && name != nullptr) command->SetName(name);
}

// A null command is accepted, since delete ignores it; the null result lets a caller fail in one
// return statement.
GCommand* GStdCommandFactory::FailInvalidParameter(GCommand* command) {
  SetError(kInvalidParameter);
  delete command;
  return nullptr;
}
