/*
 * Prepares one command of a split string at a time and remembers its index, so asking again for
 * the same name needs no second cut.
 */
#include "gui/command/GCommandStringParser.h"

#include <algorithm>
#include <cstring>

void GCommandStringParser::Reset() {
  commands.Reset();
  arguments.Reset();
  argumentText[0] = '\0';
  name = nullptr;
  prepared = -1;
}

void GCommandStringParser::Split(const char* text) {
  commands.Split(text);
  name = nullptr;
  // Without this, command 0 of a new text would be answered with the name from the old one.
  prepared = -1;
}

int GCommandStringParser::Prepare(int i, const char* text) {
  // The name is cut in place, in the splitter's field buffer.
  char* command = commands.GetField(i, text);
  if (command == nullptr) return 0;
  argumentText[0] = '\0';
  arguments.Reset();
  if (char* open = std::strchr(command, '(')) {
    const char* from = open + 1;
    const char* close = std::strrchr(from, ')');
    const size_t length =
        std::min<size_t>(close != nullptr ? close - from : std::strlen(from), GCommandArgs::kMaxFieldLength);
    std::memcpy(argumentText, from, length);
    argumentText[length] = '\0';
    // Ending the name at '(' only for a nonempty argument makes "cmA(x)" yield "cmA" and "x",
    // while "cmA()" stays whole.
    if (length > 0) {
      *open = '\0';
      arguments.Split(argumentText);
    }
  }
  name = command;
  prepared = static_cast<int16_t>(i);
  return 1;
}

const char* GCommandStringParser::GetCommandName(int i, const char* text) {
  if (i != prepared && Prepare(i, text) == 0) return nullptr;
  if (i < 0 || i >= commands.Count()) return nullptr;
  return name;
}

const char* GCommandStringParser::GetArguments() const {
  return argumentText[0] != '\0' ? argumentText : nullptr;
}
