/*
 * Finds the temporary folder, the long form of a path and the shell's special folders for the
 * Win32 build. Each lookup answers an empty Text or false on failure, never a partial path.
 * ItemIdListTraits lets UniqueHandle own the shell's item-identifier list, so CoTaskMemFree frees
 * it on every return.
 */
#include "platform/win32/folders_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "platform/unique_handle.h"
#include "platform/win32/wide.h"

namespace {

// An item-identifier list that the shell hands out, freed with the COM allocator.
struct ItemIdListTraits {
  using Value = LPITEMIDLIST;
  static Value None() { return nullptr; }
  static bool Valid(Value list) { return list != nullptr; }
  static void Close(Value list) { CoTaskMemFree(list); }
};

}  // namespace

Text Win32Folders::TempPath() {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, buffer);
  // A longer answer is the size the buffer would have needed, not a path.
  if (length == 0 || length >= MAX_PATH) return Text();
  return Text(reinterpret_cast<const char16_t*>(buffer), length);
}

Text Win32Folders::LongPathName(const Text& path) {
  const wchar_t* wide = Wide(path);
  // The sizing call answers the buffer length with the terminating NUL counted. The second call
  // answers the length without it, so a result of needed or more means the path's long form
  // changed between the two calls.
  DWORD needed = GetLongPathNameW(wide, nullptr, 0);
  if (needed == 0) return Text();
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetLongPathNameW(wide, buffer.data(), needed);
  if (length == 0 || length >= needed) return Text();
  return Text(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

bool Win32Folders::SpecialFolderPath(int csidl, Text* path) {
  LPITEMIDLIST pidl = nullptr;
  const HRESULT located = SHGetSpecialFolderLocation(nullptr, csidl, &pidl);
  const UniqueHandle<ItemIdListTraits> list(pidl);
  if (located != S_OK || !list.valid()) return false;
  wchar_t buffer[MAX_PATH + 1];
  bool found = SHGetPathFromIDListW(list.get(), buffer) != 0;
  if (found) *path = reinterpret_cast<const char16_t*>(buffer);
  return found;
}
