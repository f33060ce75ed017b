/*
 * Keeps global memory blocks and a text clipboard in one process-wide state, and passes the text
 * to and from SDL. A handle is the address of a Block, honoured only while that address is in the
 * set of live blocks. To copy, a caller fills a block, then opens, empties, sets and closes the
 * clipboard; to paste, it opens, reads and closes. Every entry point takes the one mutex, which
 * the helpers that touch the set expect to be held already.
 */
#include "host/shell/w32clipboard.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "host/shell/XClipboard.h"
#include "host/window/w32wndinternal.h"

namespace {

struct Block {
  size_t size;
  char* bytes;
};

struct ClipboardState {
  std::mutex mutex;
  std::set<Block*> blocks;
  bool open = false;
  Block* owned = nullptr;  // the text handed to the clipboard
  Block* read = nullptr;   // the copy GetClipboardData gave out
};

ClipboardState& State() {
  static ClipboardState state;
  return state;
}

// Compares the address with the set and never reads through it, so null or a foreign pointer gives
// null instead of a bad access.
Block* Lookup(HGLOBAL memory) {
  auto* block = reinterpret_cast<Block*>(memory);
  return State().blocks.count(block) != 0 ? block : nullptr;
}

// A request for 0 bytes still allocates one, so the bytes pointer is not null, while the recorded
// size stays 0. If either allocation fails, nothing enters the set.
Block* NewBlock(size_t bytes) {
  auto* block = new (std::nothrow) Block{bytes, static_cast<char*>(std::calloc(bytes == 0 ? 1 : bytes, 1))};
  if (block == nullptr || block->bytes == nullptr) {
    delete block;
    return nullptr;
  }
  State().blocks.insert(block);
  return block;
}

// Takes null so callers can pass an unset `owned` or `read`. They must clear or replace their own
// pointer afterwards.
void FreeBlock(Block* block) {
  if (block == nullptr) return;
  State().blocks.erase(block);
  std::free(block->bytes);
  delete block;
}

// The text ends at its terminator or at the end of the block.
std::string TextOf(const Block* block) {
  return block != nullptr ? std::string(block->bytes, strnlen(block->bytes, block->size)) : std::string();
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// Has SDL take the clipboard for `text`; on X11 the server has carried
// the claim out when this returns.
bool SetSdlClipboard(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) != 0) return false;
  if (OnX11()) host::FinishSdlClaim();
  return true;
}

// The clipboard's text; empty when it has none. On X11 the program's own
// text is its own copy: SDL's window that holds it answers only when the
// main thread pumps SDL's events, so a paste never asks it.
std::string ClipboardText(const ClipboardState& s) {
  if (OnX11()) {
    const host::XClipboardText read = host::ReadXClipboard();
    return read.own ? TextOf(s.owned) : read.text;
  }
  if (!SDL_HasClipboardText()) return std::string();
  char* text = SDL_GetClipboardText();
  if (text == nullptr) return std::string();
  std::string copy(text);
  SDL_free(text);
  return copy;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  // The accepted flags change nothing: calloc zeroes every block, and a block never moves.
  if ((flags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE)) != 0)
    HostUnsupported("GlobalAlloc", "flags");
  std::lock_guard<std::mutex> lock(State().mutex);
  return reinterpret_cast<HGLOBAL>(NewBlock(bytes));
}

LPVOID GlobalLock(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(State().mutex);
  Block* block = Lookup(memory);
  return block != nullptr ? block->bytes : nullptr;
}

// No lock count is kept. The pointer from GlobalLock holds until the block is freed, and TRUE only
// means the block is live.
BOOL GlobalUnlock(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(State().mutex);
  return Lookup(memory) != nullptr ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(State().mutex);
  Block* block = Lookup(memory);
  if (block == nullptr) return memory;
  FreeBlock(block);
  return nullptr;
}

size_t GlobalSize(HGLOBAL memory) {
  std::lock_guard<std::mutex> lock(State().mutex);
  Block* block = Lookup(memory);
  return block != nullptr ? block->size : 0;
}

BOOL OpenClipboard(HWND) {
  std::lock_guard<std::mutex> lock(State().mutex);
  if (State().open) return FALSE;
  State().open = true;
  return TRUE;
}

BOOL CloseClipboard() {
  ClipboardState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open) return FALSE;
  s.open = false;
  // The pasted copy dies here, so a caller must take its text before closing. The owned block
  // stays, since later pastes on X11 read it.
  FreeBlock(s.read);
  s.read = nullptr;
  return TRUE;
}

BOOL EmptyClipboard() {
  ClipboardState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.open) return FALSE;
  FreeBlock(s.owned);
  s.owned = nullptr;
  if (host::EnsureVideo()) SetSdlClipboard("");
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  ClipboardState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (format != CF_TEXT) {
    HostUnsupported("SetClipboardData", "format");
    return nullptr;
  }
  Block* block = Lookup(reinterpret_cast<HGLOBAL>(memory));
  if (!s.open || block == nullptr) return nullptr;
  // SDL takes the text before ownership changes hands: on failure the old owned block stays and
  // the caller still owns `memory`.
  if (!host::EnsureVideo() || !SetSdlClipboard(TextOf(block))) return nullptr;
  // Handing over the same block twice must not free it.
  if (s.owned != block) FreeBlock(s.owned);
  s.owned = block;
  return memory;
}

HANDLE GetClipboardData(UINT format) {
  ClipboardState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (format != CF_TEXT) {
    HostUnsupported("GetClipboardData", "format");
    return nullptr;
  }
  if (!s.open || !host::EnsureVideo()) return nullptr;
  const std::string text = ClipboardText(s);
  if (text.empty()) return nullptr;
  FreeBlock(s.read);
  // One byte more for the terminator: "abc" gets a block of 4. The previous copy is freed first,
  // so an earlier pointer from this call ends here.
  s.read = NewBlock(text.size() + 1);
  if (s.read != nullptr) std::memcpy(s.read->bytes, text.c_str(), text.size() + 1);
  return s.read;
}

namespace host {
// Works whether or not the clipboard is open. Both pointers are nulled so a later close or empty
// cannot free them again; SDL's own text is left as it was.
void ResetClipboard() {
  ClipboardState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.open = false;
  FreeBlock(s.owned);
  FreeBlock(s.read);
  s.owned = s.read = nullptr;
  host::CloseXClipboardReader();
}
}  // namespace host
