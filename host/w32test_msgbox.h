#pragma once
// Test controls for message boxes: what was shown, and the buttons the
// scripted user presses.

#include <string>
#include <vector>

#include "host/w32base.h"

namespace w32test {

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string caption;
  std::string text;
  UINT flags = 0;
};

// Every box recorded since the last reset, oldest first.
std::vector<MessageBoxRecord> MessageBoxes();
// The next box is answered with `button`; answers queue up in order, and a
// box with no queued answer gets IDOK.
void QueueMessageBoxAnswer(int button);
// Forgets the records and the queued answers.
void ResetMessageBoxes();
// Reads the file that QUORVEL_MSGBOX_LOG names, as a child process wrote it.
std::vector<MessageBoxRecord> ReadMessageBoxLog(const std::string& path);

}  // namespace w32test
