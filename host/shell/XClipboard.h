#pragma once
// The X CLIPBOARD selection read without SDL. SDL waits a second for the
// owner's answer and, when none comes, takes the clipboard itself with an
// empty text: on a busy machine a paste came back empty and the player's
// clipboard was gone. Here the owner is asked on a connection of its own
// (the display SDL uses, DISPLAY), waited for longer, and the selection is
// never touched. A connection that breaks meanwhile ends the program at
// once, as any connection but those of its windows does (XDisplayClose.h).

#include <string>

namespace host {

// How long the owner may take to answer each request (a piece of a large
// text is one). An owner starved by a busy machine (load 60 on eight cores
// gives it an eighth of a core, in slices that may come a second apart)
// answers well within this; one that takes longer is taken for hung, the
// paste is empty, and the game stood still for no longer than this.
constexpr int kClipboardAnswerMs = 5000;

// The window that owns CLIPBOARD now; 0 when none does or there is no
// display.
unsigned long XClipboardOwner();

struct XClipboardText {
  bool own = false;  // `own_window` owns it: nothing was asked, text is empty
  std::string text;  // UTF-8
};

// CLIPBOARD's text: UTF8_STRING, else STRING (Latin-1) or TEXT (as STRING,
// or any type when plain ASCII). Empty when nobody owns it, the owner has
// no text or does not answer within kClipboardAnswerMs.
XClipboardText ReadXClipboard(unsigned long own_window);

}  // namespace host
