#pragma once
// The clipboard (text only, UTF-8 like every narrow text here) and the
// movable global memory that carries it.

#include "host/core/w32base.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;

// A block of `bytes`; null when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
// Null on success, the block itself on failure.
HGLOBAL GlobalFree(HGLOBAL memory);
size_t GlobalSize(HGLOBAL memory);

// One opener at a time; FALSE while it is open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
// Empties it and makes the opener its owner; FALSE when it is not open.
BOOL EmptyClipboard();
// Hands CF_TEXT memory (a zero-terminated text) to the clipboard, which then
// owns the block. Null when it is not open.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The clipboard's CF_TEXT as a block the clipboard keeps owning; null when
// there is no text or it is not open.
HANDLE GetClipboardData(UINT format);
