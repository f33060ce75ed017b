/*
 * Gives read-only access to whole files by copying them into memory. A file handle owns an open
 * stream, a mapping made from it holds a shared copy of the bytes, and a view is the address of
 * that copy plus an entry in a table guarded by one mutex. Each stage outlives the closing of the
 * one before it, since the bytes are reference-counted.
 */
#include "host/files/w32filemap.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/files/w32file.h"

namespace {

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

struct OpenFile : host::KernelObject {
  explicit OpenFile(FILE* f) : file(f) {}
  ~OpenFile() override { std::fclose(file); }
  FILE* file;
};

struct Mapping : host::KernelObject {
  Bytes bytes;
};

// Views by address; each view keeps its bytes alive until it is unmapped.
std::mutex g_views_mutex;
// A multimap, because two views of one mapping have the same address: each MapViewOfFile adds an
// entry and each unmapping removes one. The table is never destroyed, so it stays usable while
// static objects are torn down at exit.
std::multimap<const void*, Bytes>& Views() {
  static auto* views = new std::multimap<const void*, Bytes>;
  return *views;
}

// Null when the length is unknown or fewer bytes arrive than it promised. The seek lets one handle
// be mapped twice, as the first read leaves the position at the end.
Bytes ReadAll(FILE* file) {
  const int64_t length = host::FileLength(file);
  if (length < 0) return nullptr;
  auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(length));
  if (std::fseek(file, 0, SEEK_SET) != 0 ||
      std::fread(bytes->data(), 1, bytes->size(), file) != bytes->size())
    return nullptr;
  return bytes;
}

}  // namespace

namespace host {

// An empty file succeeds with no bytes; on failure *bytes keeps its old content.
bool ReadFileBytes(const char* path, std::vector<uint8_t>* bytes) {
  FILE* file = path != nullptr ? FOpen(path, "rb") : nullptr;
  if (file == nullptr) return false;
  Bytes read = ReadAll(file);
  std::fclose(file);
  if (read == nullptr) return false;
  *bytes = *read;
  return true;
}

}  // namespace host

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void* security, DWORD disposition, DWORD,
                   HANDLE template_file) {
  if (access != GENERIC_READ || (share & ~FILE_SHARE_READ) != 0 || security != nullptr ||
      disposition != OPEN_EXISTING || template_file != nullptr) {
    HostUnsupported("CreateFileA", "anything but reading an existing file");
    return INVALID_HANDLE_VALUE;
  }
  FILE* file = path != nullptr ? host::FOpen(path, "rb") : nullptr;
  if (file == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return host::OpenHandle(new OpenFile(file));
}

DWORD GetFileSize(HANDLE file, DWORD* high) {
  auto* open = host::FindHandleAs<OpenFile>(file);
  if (open == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  const auto length = static_cast<uint64_t>(host::FileLength(open->file));
  if (high != nullptr) *high = static_cast<DWORD>(length >> 32);
  return static_cast<DWORD>(length);
}

HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD size_high, DWORD size_low,
                          LPCSTR name) {
  if (security != nullptr || protect != PAGE_READONLY || name != nullptr) {
    HostUnsupported("CreateFileMappingA", "anything but an unnamed read-only mapping");
    return nullptr;
  }
  auto* open = host::FindHandleAs<OpenFile>(file);
  if (open == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Bytes bytes = ReadAll(open->file);
  // High 1 and low 0 mean 4294967296 bytes. A total of 0 stands for the whole file; any other size
  // must match exactly.
  const uint64_t asked = (static_cast<uint64_t>(size_high) << 32) | size_low;
  if (bytes == nullptr || bytes->empty() || (asked != 0 && asked != bytes->size())) {
    SetLastError(ERROR_FILE_INVALID);
    return nullptr;
  }
  auto* mapping = new Mapping;
  mapping->bytes = std::move(bytes);
  return host::OpenHandle(mapping);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, size_t bytes) {
  auto* map = host::FindHandleAs<Mapping>(mapping);
  if (access != FILE_MAP_READ || offset_high != 0 || offset_low != 0) {
    HostUnsupported("MapViewOfFile", "anything but reading from the start");
    return nullptr;
  }
  if (map == nullptr || bytes > map->bytes->size()) {
    SetLastError(map == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // `bytes` is only checked against the size; the view covers the whole copy either way.
  const void* view = map->bytes->data();
  std::lock_guard<std::mutex> lock(g_views_mutex);
  Views().emplace(view, map->bytes);
  // The view is read-only; the signature is the system's.
  return const_cast<void*>(view);
}

BOOL UnmapViewOfFile(LPCVOID view) {
  Bytes keep;  // released after the lock
  std::lock_guard<std::mutex> lock(g_views_mutex);
  auto it = Views().find(view);
  if (it == Views().end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Moving the share out first leaves erase nothing large to free while the mutex is held.
  keep = std::move(it->second);
  Views().erase(it);
  return TRUE;
}
