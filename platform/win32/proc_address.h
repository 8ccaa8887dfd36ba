// Functions that not every Windows version has, looked up by name at run time.
#pragma once

#include <windows.h>

// The function name of module, as the type Function; null when the module or
// the function is missing.
template <typename Function>
Function LookUp(HMODULE module, const char* name) {
  if (!module) return nullptr;
  // Through the generic function type, which converts to any other without a warning.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
