#include "app/win32/dll_safety.h"

#include <windows.h>

#include <string>

#include "platform/win32/proc_address.h"

namespace {

void PreloadFromSystemFolder(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  std::wstring path(folder, length);
  path += L'\\';
  path += name;
  // Kept loaded for the process's life: the next load by name finds this one.
  LoadLibraryW(path.c_str());
}

}  // namespace

void LoadDllsFromSystemFolderOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  auto setDefault = LookUp<SetDefaultDllDirectoriesFn>(GetModuleHandleW(L"kernel32.dll"),
                                                       "SetDefaultDllDirectories");
  // Windows 8 and later, and 7 with KB2533623: the executable's own folder leaves the search.
  // Where that holds, a load by name searches the system folder alone, and
  // loading anything ahead of its time would only delay the window.
  if (!setDefault || !setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    // Older systems: at least the current folder leaves the search.
    SetDllDirectoryW(L"");
    // Not KnownDLLs, and loaded by name when the first themed window is made.
    PreloadFromSystemFolder(L"uxtheme.dll");
    PreloadFromSystemFolder(L"dwmapi.dll");
  }
}
