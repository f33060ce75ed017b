#pragma once
// The X CLIPBOARD selection read without SDL. SDL waits a second for the
// owner's answer and, when none comes, takes the clipboard itself with an
// empty text: on a busy machine a paste came back empty and the player's
// clipboard was gone. Here the owner is asked on a connection of the
// reader's own to the server SDL uses, opened by the first paste and kept
// until SDL's connection closes (SDL's video ends); each paste receives
// the answer in a window of its own, destroyed when the paste ends, so an
// answer that comes late never reaches a later paste. The selection is
// never touched. A connection that breaks meanwhile ends the program at
// once, as any connection but those of its windows does (XDisplayClose.h).
// Main thread (SDL's video functions).

#include <cstddef>
#include <string>

namespace host {

// How long the owner may take to answer a whole paste, all the pieces of a
// large text together. An owner starved by a busy machine (load 60 on eight
// cores gives it an eighth of a core, in slices that may come a second
// apart) answers well within this; one that takes longer is taken for hung,
// the paste is empty, and the game stood still for no longer than this.
constexpr int kClipboardAnswerMs = 5000;

// The most text a paste takes: a larger answer is refused (one line on
// stderr, an empty paste). The program takes far less from a paste.
constexpr size_t kClipboardMostBytes = size_t{4} << 20;

// After SDL took CLIPBOARD for the program: SDL sends its claim with its
// next request, which this makes and waits for, so that the server has
// carried the claim out before anyone asks about the owner.
void FinishSdlClaim();

struct XClipboardText {
  bool own = false;  // SDL's window, the program's, owns it: nothing was asked, text is empty
  std::string text;  // UTF-8
};

// CLIPBOARD's text: UTF8_STRING, else STRING (Latin-1) or TEXT (as STRING,
// or any type when plain ASCII). The program's own clipboard is told by
// its owner window being one of SDL's connection, which no other client's
// can be. Empty when nobody owns it, the owner has no text, does not
// answer within kClipboardAnswerMs, or has more than kClipboardMostBytes.
XClipboardText ReadXClipboard();

// Closes the reader's connection (the tests' reset); the next paste opens
// it again.
void CloseXClipboardReader();

}  // namespace host
