#include "host/window/w32keymap.h"

#include <SDL.h>

#include <array>

#include "host/core/w32base.h"
#include "host/window/w32keys.h"

namespace host {
namespace {

// The code Windows gives a key that its keyboard layout leaves unassigned:
// such a key still reaches the window (a screensaver ends on any key), and
// the game, which knows no such code, ignores it.
constexpr BYTE kUnassignedKey = 0xFF;

// Virtual keys of the USB usage ids below 232 that do not depend on NumLock;
// 0 for none. The keypad's digits and point (89..99) are chosen by
// the keypad tables below; the modifiers (224 on) by VirtualKeyOfUsage.
constexpr std::array<BYTE, 232> kUsageToVk = [] {
  std::array<BYTE, 232> t{};
  for (int i = 0; i < 26; ++i) t[4 + i] = static_cast<BYTE>('A' + i);
  for (int i = 0; i < 9; ++i) t[30 + i] = static_cast<BYTE>('1' + i);
  t[39] = '0';
  t[40] = VK_RETURN;
  t[41] = VK_ESCAPE;
  t[42] = VK_BACK;
  t[43] = VK_TAB;
  t[44] = VK_SPACE;
  // Punctuation keys of the US layout (the VK_OEM_ codes).
  t[45] = 0xBD;
  t[46] = 0xBB;
  t[47] = 0xDB;
  t[48] = 0xDD;
  t[49] = 0xDC;
  t[50] = 0xDC;  // the hash key of ISO keyboards, where the backslash key is on US ones
  t[51] = 0xBA;
  t[52] = 0xDE;
  t[53] = 0xC0;
  t[54] = 0xBC;
  t[55] = 0xBE;
  t[56] = 0xBF;
  t[57] = 0x14;  // CapsLock
  for (int i = 0; i < 12; ++i) t[58 + i] = static_cast<BYTE>(VK_F1 + i);
  t[70] = 0x2C;  // PrintScreen
  t[71] = 0x91;  // ScrollLock
  t[72] = 0x13;  // Pause
  t[73] = VK_INSERT;
  t[74] = VK_HOME;
  t[75] = VK_PRIOR;
  t[76] = VK_DELETE;
  t[77] = VK_END;
  t[78] = VK_NEXT;
  t[79] = VK_RIGHT;
  t[80] = VK_LEFT;
  t[81] = VK_DOWN;
  t[82] = VK_UP;
  t[83] = VK_NUMLOCK;
  t[84] = 0x6F;  // keypad divide
  t[85] = 0x6A;  // multiply
  t[86] = 0x6D;  // subtract
  t[87] = 0x6B;  // add
  t[88] = VK_RETURN;
  t[100] = 0xE2;  // the extra key beside the left Shift of ISO keyboards
  t[101] = 0x5D;  // the application (menu) key
  // F13 to F24
  for (int i = 0; i < 12; ++i) t[104 + i] = static_cast<BYTE>(VK_F1 + 12 + i);
  t[127] = 0xAD;  // mute
  t[128] = 0xAF;  // volume up
  t[129] = 0xAE;  // volume down
  t[138] = 0x1C;  // convert
  t[139] = 0x1D;  // no convert
  t[144] = 0x15;  // Hangul / Kana
  t[145] = 0x19;  // Hanja / Kanji
  t[227] = 0x5B;  // the left and right Windows (Super) keys
  t[231] = 0x5C;
  return t;
}();

// Keypad 1..9, 0 and the point (usage 89..99) with NumLock on and off.
constexpr std::array<BYTE, 11> kKeypadNumLockOn = {VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4,
                                                   VK_NUMPAD5, VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8,
                                                   VK_NUMPAD9, VK_NUMPAD0, 0x6E};
constexpr std::array<BYTE, 11> kKeypadNumLockOff = {VK_END,  VK_DOWN, VK_NEXT,  VK_LEFT,   VK_CLEAR, VK_RIGHT,
                                                    VK_HOME, VK_UP,   VK_PRIOR, VK_INSERT, VK_DELETE};

}  // namespace

int VirtualKeyOfUsage(int usage, bool num_lock) {
  if (usage >= 89 && usage <= 99) return (num_lock ? kKeypadNumLockOn : kKeypadNumLockOff)[usage - 89];
  switch (usage) {
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return VK_CONTROL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return VK_SHIFT;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return VK_MENU;
    case SDL_SCANCODE_AUDIONEXT:
      return 0xB0;
    case SDL_SCANCODE_AUDIOPREV:
      return 0xB1;
    case SDL_SCANCODE_AUDIOSTOP:
      return 0xB2;
    case SDL_SCANCODE_AUDIOPLAY:
      return 0xB3;
    case SDL_SCANCODE_AUDIOMUTE:
      return 0xAD;
    default:
      break;
  }
  const int vk = usage >= 0 && usage < static_cast<int>(kUsageToVk.size()) ? kUsageToVk[usage] : 0;
  return vk != 0 ? vk : kUnassignedKey;
}

bool IsExtendedKey(int usage) {
  return (usage >= 73 && usage <= 82) || usage == 84 || usage == 88 || usage == SDL_SCANCODE_RCTRL ||
         usage == SDL_SCANCODE_RALT;
}

}  // namespace host
