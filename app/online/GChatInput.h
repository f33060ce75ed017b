#pragma once
// Connects the online chat to the chat screen's controls: the edit in which
// the player types a line and the list that shows the conversation. The
// application owns one for the whole run; the chat screen binds its controls
// when it is entered and unbinds them when it goes, so that a line arriving
// after the screen closed is dropped rather than written into freed
// controls.
//
// The list keeps the newest kMaxLines lines: a lobby that talks for hours
// must not grow it without end. Lines that arrive faster than the screen
// draws are laid into the list at once and brought into view once per frame
// (Flush), so a burst costs one redraw, not one per line.

#include "base/text/GWideString.h"

class GBaseTextColumn;
class GListBox;
class GStTtfTextLabelAnimator;
class GTextEdit;

class GChatInput {
 public:
  static constexpr int kMaxLines = 500;
  // Old lines go in batches of this many, so that trimming stays cheap.
  static constexpr int kTrimBatch = 100;

  // Either may be null; Bind(nullptr, nullptr) unbinds. 1.
  int Bind(GListBox* list, GTextEdit* edit);
  GListBox* GetList() const { return chatList; }
  GTextEdit* GetEdit() const { return chatEdit; }

  // The line being typed; empty without an edit.
  GWideString GetText() const;
  // Empties the edit; 0 without one.
  int Clear();
  // Activates the edit and types the character there (a code below 32 as a
  // key); 0 without an edit.
  int Type(int code);
  // Wraps an incoming line to the list's first column and appends it; 0
  // without a list.
  int AddLine(const GWideString& text);
  // Brings lines added since the list was last drawn into view; nothing
  // when none are waiting.
  void Flush();
  bool HasWaitingLines() const { return waiting != 0; }

 private:
  GBaseTextColumn* Column() const;
  void Trim(GBaseTextColumn* column);
  void ShowNewest(GBaseTextColumn* column);

  GListBox* chatList = nullptr;
  GTextEdit* chatEdit = nullptr;
  int waiting = 0;
};
