#pragma once
// The keyboard state as the key messages left it, and the translation of a
// key into the character it types.

#include "host/core/w32base.h"

// High bit: the key is down; low bit: it is toggled on (NumLock, CapsLock).
SHORT GetKeyState(int virtual_key);
// The same for all 256 keys, one byte each (0x80 down, 0x01 toggled).
BOOL GetKeyboardState(BYTE* state);

// The keyboard layout of a thread (0: the calling one). One layout exists.
HKL GetKeyboardLayout(DWORD thread_id);

constexpr DWORD LOCALE_IDEFAULTANSICODEPAGE = 0x00001004;
// Locale information; only the ANSI code page ("65001": this layer's code
// page is UTF-8) is known. Returns the characters written with the
// terminator, 0 when the buffer is too small or the item unknown.
int GetLocaleInfoA(DWORD locale, DWORD item, LPSTR buffer, int capacity);

// The character the key typed: when the key is the one last pressed and a
// character followed it, that character (one UTF-16 unit, written to
// out[0]); otherwise the US-layout character of letters, digits, the space
// and the keypad digits under the given key state. Returns the number of
// characters (0 or 1).
int ToAsciiEx(UINT virtual_key, UINT scan_code, const BYTE* key_state, WORD* out, UINT flags, HKL layout);
