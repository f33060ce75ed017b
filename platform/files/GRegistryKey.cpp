/*
 * Wraps one registry handle so that callers read and write named values and then test `failed`.
 * Reads go through Query and writes through Write; both turn a closed key into an invalid-handle
 * error, so a read or write after a failed Open fails without a registry call. The object owns the
 * handle: opening another key or destroying the object closes the one it holds.
 */
#include "platform/files/GRegistryKey.h"

#include <cstring>

GRegistryKey::~GRegistryKey() { Close(); }

void GRegistryKey::Open(HKEY root_key, const char* path, bool create, bool read_only) {
  failed = 0;
  Close();
  while (*path == '\\' || *path == '/') ++path;
  REGSAM access = read_only ? KEY_READ : KEY_ALL_ACCESS;
  // The new handle stays local until the call succeeds, so a failed open leaves `key` null.
  HKEY opened = nullptr;
  LSTATUS status = create ? RegCreateKeyExA(root_key, path, 0, nullptr, 0, access, nullptr, &opened, nullptr)
                          : RegOpenKeyExA(root_key, path, 0, access, &opened);
  if (status != ERROR_SUCCESS) {
    failed = 1;
    return;
  }
  key = opened;
  subKey = path;
  root = root_key;
}

void GRegistryKey::Close() {
  failed = 0;
  // The members are cleared even when closing fails, so the same handle is not closed twice.
  if (key != nullptr && RegCloseKey(key) != ERROR_SUCCESS) failed = 1;
  subKey.clear();
  key = nullptr;
  root = nullptr;
}

void GRegistryKey::DeleteValue(const char* name) {
  if (key == nullptr) return;
  failed = RegDeleteValueA(key, name) != ERROR_SUCCESS;
}

int GRegistryKey::Query(const char* name, void* buffer, int size) {
  DWORD length = size > 0 ? static_cast<DWORD>(size) : 0;
  LSTATUS status = key != nullptr
                       ? RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &length)
                       : static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  failed = status != ERROR_SUCCESS && status != static_cast<LSTATUS>(ERROR_MORE_DATA);
  return failed ? 0 : static_cast<int>(length);
}

int GRegistryKey::ReadDword(const char* name, int& value) {
  Query(name, &value, sizeof value);
  return value;
}

int GRegistryKey::ReadString(const char* name, char* buffer, int size) {
  int length = Query(name, buffer, size);
  // A 5-byte value in an 8-byte buffer puts the zero at index 5; a 20-byte one puts it at 7 and
  // returns 20. A failed read has length 0, so the text becomes empty.
  if (size > 0) buffer[length < size ? length : size - 1] = 0;
  return length;
}

int GRegistryKey::ReadBinary(const char* name, void* buffer, int size) { return Query(name, buffer, size); }

void GRegistryKey::Write(const char* name, DWORD type, const void* data, int size) {
  LSTATUS status =
      key != nullptr && size >= 0
          ? RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size))
          : static_cast<LSTATUS>(ERROR_INVALID_HANDLE);
  failed = status != ERROR_SUCCESS;
}

void GRegistryKey::WriteString(const char* name, const char* text) {
  Write(name, REG_SZ, text, static_cast<int>(std::strlen(text)));
}

void GRegistryKey::WriteBinary(const char* name, const void* data, int size) {
  Write(name, REG_BINARY, data, size);
}
