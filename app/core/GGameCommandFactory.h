#pragma once
// Makes the game's commands by name; names the GUI knows itself go to the
// standard factory first.

#include "gui/command/GStdCommandFactory.h"

class GGameCommandFactory : public GStdCommandFactory {
 public:
  GCommand* Create(const char* name, const char* arguments) override;
};
