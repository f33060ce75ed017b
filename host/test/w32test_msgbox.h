#pragma once
// Test controls for message boxes: what was shown, and the buttons the
// scripted user presses.

#include <functional>
#include <string>
#include <vector>

#include "host/core/w32base.h"

namespace w32test {

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  UINT flags = 0;
};

// Every box recorded since the last reset, oldest first.
std::vector<MessageBoxRecord> MessageBoxes();
// Called for each box with its record (on the thread that opened the box);
// its result is the button pressed. Without one every box gets IDOK.
using MessageBoxResponder = std::function<int(const MessageBoxRecord& box)>;
void SetMessageBoxResponder(MessageBoxResponder responder);
// Forgets the records, the responder and any stand-in for boxes.
void ResetMessageBoxes();
// Reads the file that QUORVEL_MSGBOX_LOG names, as a child process wrote it.
std::vector<MessageBoxRecord> ReadMessageBoxLog(const std::string& path);

}  // namespace w32test
