/*
 * Turns a command name and its argument text into an initialised command. The standard factory
 * gets the name first; if it makes nothing, the name is looked up in a fixed table whose row gives
 * both the function that makes the object and the kind of Init it needs. Mode commands also take a
 * mode from the argument text before the command is named and handed back. An unknown name leaves
 * an error text and gives null.
 */
#include "app/core/GGameCommandFactory.h"

#include <cstring>
#include <string>

#include "app/core/GGameApp.h"
#include "app/core/GGameCommands.h"
#include "platform/files/PlatformUtils.h"

namespace {

// How a command is made and initialised.
enum class Kind {
  kOwner,
  // Initialised like kOwner, then given the whole argument text as its mode, so the class must
  // derive from GModeCommand.
  kMode,
  kLoadResources,
  kSetSkin,
  kFullScreen,
  kSwitchScreensaver,
  kGotoLink,
  // Init takes the owner as it stands, not the GGameApp pointer cast from it.
  kMainMenu
};

// The kind must fit the class that make creates: Create downcasts by kind with static_cast, which
// checks nothing at run time.
struct Entry {
  const char* name;
  GCommand* (*make)();
  Kind kind;
};

// Gives each class a plain function of one signature, so that the table can hold them side by
// side.
template <typename T>
GCommand* Make() {
  return new T;
}

// In the order in which names are compared.
const Entry kCommands[] = {
    {"cmTestDialog", Make<GTestDialogCommand>, Kind::kOwner},
    {"cmLoadResources", Make<GLoadResourcesCommand>, Kind::kLoadResources},
    {"cmSetSkin", Make<GSetSkinCommand>, Kind::kSetSkin},
    {"cmPlaySolo", Make<GPlaySoloCommand>, Kind::kOwner},
    {"cmHideFieldOnMainForm", Make<GHideFieldCommand>, Kind::kOwner},
    {"cmPlayFirst", Make<GPlayFirstCommand>, Kind::kMode},
    {"cmPlayHTP", Make<GPlayHtpCommand>, Kind::kOwner},
    {"cmPlayHTP_IfFirst", Make<GPlayHtpIfFirstCommand>, Kind::kOwner},
    {"cmShowTop10", Make<GShowTop10Command>, Kind::kOwner},
    {"cmContinuePlay", Make<GContinuePlayCommand>, Kind::kOwner},
    {"cmLoadDictionary", Make<GLoadDictionaryCommand>, Kind::kOwner},
    {"cmLoadProfile", Make<GLoadProfileCommand>, Kind::kOwner},
    {"cmDeleteProfile", Make<GDeleteProfileCommand>, Kind::kOwner},
    {"cmFullScreen", Make<GFullScreenCommand>, Kind::kFullScreen},
    {"cmSwitchScreensaver", Make<GSwitchScreensaverCommand>, Kind::kSwitchScreensaver},
    {"cmSaveProfile", Make<GSaveProfileCommand>, Kind::kOwner},
    {"cmPlayDuel", Make<GPlayDuelCommand>, Kind::kOwner},
    {"cmSendToChat", Make<GSendToChatCommand>, Kind::kOwner},
    {"cmSaveLevel", Make<GSaveLevelCommand>, Kind::kMode},
    {"cmLoadLevel", Make<GLoadLevelCommand>, Kind::kMode},
    {"cmConectionCalcel", Make<GConnectionCancelCommand>, Kind::kOwner},
    {"cmClearTop", Make<GClearTopCommand>, Kind::kOwner},
    {"cmClearProfile", Make<GClearProfileCommand>, Kind::kMode},
    {"cmReflectProfile", Make<GReflectProfileCommand>, Kind::kOwner},
    {"cmGotoLink", Make<GGotoLinkCommand>, Kind::kGotoLink},
    {"cmRestoreLostName", Make<GRestoreLostNameCommand>, Kind::kOwner},
    {"cmUpdateSound", Make<GUpdateSoundCommand>, Kind::kOwner},
    {"cmShowMainMenu", Make<GShowMainMenuCommand>, Kind::kMainMenu},
    {"cmSetAbleSCR", Make<GSetAbleSCRCommand>, Kind::kOwner},
    {"cmWriteGameDir", Make<GWriteGameDirCommand>, Kind::kOwner},
    {"cmStartDefaultMailer", Make<GStartDefaultMailerCommand>, Kind::kOwner},
};

}  // namespace

GCommand* GGameCommandFactory::Create(const char* name, const char* arguments) {
  if (GCommand* command = GStdCommandFactory::Create(name, arguments)) return command;
  if (name == nullptr) return nullptr;
  ClearError();
  argumentText = arguments;
  args.Split(arguments);
  const Entry* entry = nullptr;
  for (const Entry& e : kCommands) {
    // The comparison is exact, case included: "cmplaysolo" finds no row.
    if (std::strcmp(e.name, name) == 0) {
      entry = &e;
      break;
    }
  }
  if (entry == nullptr) {
    SetError("Class not declared");
    return nullptr;
  }
  GCommand* command = entry->make();
  if (command == nullptr) {
    SetError("Error creating class");
    return nullptr;
  }
  // Null when there is no owner or it is not a GGameApp.
  auto* app = dynamic_cast<GGameApp*>(owner);
  const char* field0 = Argument(0);
  int ok = 1;
  switch (entry->kind) {
    case Kind::kOwner:
    case Kind::kMode:
      // Init returns 0 for a null owner, so without an application it is skipped: ok stays 1 and
      // the command is still handed back.
      if (app != nullptr) ok = static_cast<GGameCommand*>(command)->Init(app);
      break;
    case Kind::kLoadResources:
      ok = static_cast<GLoadResourcesCommand*>(command)->Init(app, arguments);
      break;
    case Kind::kSetSkin:
      ok = static_cast<GSetSkinCommand*>(command)->Init(app, field0);
      break;
    case Kind::kFullScreen:
      ok = static_cast<GFullScreenCommand*>(command)->Init(app);
      break;
    case Kind::kSwitchScreensaver:
      ok = static_cast<GSwitchScreensaverCommand*>(command)->Init(app);
      break;
    case Kind::kGotoLink:
      ok = static_cast<GGotoLinkCommand*>(command)->Init(field0);
      break;
    case Kind::kMainMenu:
      ok = static_cast<GShowMainMenuCommand*>(command)->Init(owner, field0);
      break;
  }
  if (ok == 0) return FailInvalidParameter(command);
  // The mode is set once Init has succeeded. A missing or unknown word, as in cmPlayFirst with "",
  // shows "cmd cmPlayFirst req. param", yet the command is still returned, holding kNoMode.
  if (entry->kind == Kind::kMode) {
    auto* modal = static_cast<GModeCommand*>(command);
    modal->SetMode(arguments);
    if (modal->GetMode() == GModeCommand::kNoMode)
      AlertBox((std::string("cmd ") + name + " req. param").c_str());
  }
  NameCommand(command, name);
  ClearError();
  return command;
}
