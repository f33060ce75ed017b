#pragma once
// Cuts a command string such as "cmCloseTop;cmShowDialog(menu.xml)" into
// commands, and each command into its name and its argument text. Nothing is
// trimmed: a blank is part of the name or argument it stands in. The
// argument text is everything between the first '(' and the last ')' after
// it (to the end when there is none), inner parentheses included; a command
// whose argument text is empty keeps its parentheses in its name.

#include <cstdint>

#include "gui/command/GCommandArgs.h"

class GCommandStringParser {
 public:
  void Reset();
  // Splits on ';' and forgets the prepared command.
  void Split(const char* text);
  int Count() const { return commands.Count(); }
  // Cuts command i of the text into name and arguments; 0 when i is out of
  // range.
  int Prepare(int i, const char* text);
  // The name of command i (preparing it first), or null when i is out of
  // range.
  const char* GetCommandName(int i, const char* text);
  // The argument text of the prepared command, or null when it has none.
  const char* GetArguments() const;

 private:
  GCommandArgs commands{';'};
  GCommandArgs arguments{','};
  char argumentText[GCommandArgs::kFieldSize] = {};
  const char* name = nullptr;
  int16_t prepared = -1;
};
