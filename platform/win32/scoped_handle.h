// The owners of the Win32 handles the services use.
#pragma once

#include <windows.h>

#include "platform/unique_handle.h"

// Kernel objects: files, folders, processes, snapshots.
struct KernelHandleTraits {
  using Value = HANDLE;
  static Value None() { return nullptr; }
  static bool Valid(Value handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
  static void Close(Value handle) { CloseHandle(handle); }
};
using ScopedHandle = UniqueHandle<KernelHandleTraits>;

// FindFirstFileW searches.
struct FindHandleTraits {
  using Value = HANDLE;
  static Value None() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Value handle) { return handle != INVALID_HANDLE_VALUE; }
  static void Close(Value handle) { FindClose(handle); }
};
using ScopedFind = UniqueHandle<FindHandleTraits>;

// Memory that the security functions hand out with LocalAlloc.
struct LocalMemoryTraits {
  using Value = void*;
  static Value None() { return nullptr; }
  static bool Valid(Value memory) { return memory != nullptr; }
  static void Close(Value memory) { LocalFree(memory); }
};
using ScopedLocalMemory = UniqueHandle<LocalMemoryTraits>;

// Registry keys opened or created with the Win32 calls themselves.
struct HkeyTraits {
  using Value = HKEY;
  static Value None() { return nullptr; }
  static bool Valid(Value key) { return key != nullptr; }
  static void Close(Value key) { RegCloseKey(key); }
};
using ScopedHkey = UniqueHandle<HkeyTraits>;
