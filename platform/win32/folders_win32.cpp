#include "platform/win32/folders_win32.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

Text Win32Folders::TempPath() {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetTempPathW(MAX_PATH, buffer);
  // A longer answer is the size the buffer would have needed, not a path.
  if (length == 0 || length >= MAX_PATH) return Text();
  return Text(reinterpret_cast<const char16_t*>(buffer), length);
}

Text Win32Folders::LongPathName(const Text& path) {
  const wchar_t* wide = reinterpret_cast<const wchar_t*>(path.c_str());
  DWORD needed = GetLongPathNameW(wide, nullptr, 0);
  if (needed == 0) return Text();
  std::vector<wchar_t> buffer(needed);
  DWORD length = GetLongPathNameW(wide, buffer.data(), needed);
  if (length == 0 || length >= needed) return Text();
  return Text(reinterpret_cast<const char16_t*>(buffer.data()), length);
}

bool Win32Folders::SpecialFolderPath(int csidl, Text* path) {
  LPITEMIDLIST pidl = nullptr;
  if (SHGetSpecialFolderLocation(nullptr, csidl, &pidl) != S_OK || !pidl) return false;
  wchar_t buffer[MAX_PATH + 1];
  bool found = SHGetPathFromIDListW(pidl, buffer) != 0;
  CoTaskMemFree(pidl);
  if (found) *path = reinterpret_cast<const char16_t*>(buffer);
  return found;
}
