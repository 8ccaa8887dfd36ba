// A stand-in plug-in for the sample package: a DLL that loads, answers its
// version and does nothing else. Built without the C runtime to stay tiny.
#include <windows.h>

BOOL WINAPI PluginEntry(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}

__declspec(dllexport) int WINAPI PelmoVersion(void) { return 120; }
