/*
 * Answers the WOW64 queries and switches file-system redirection by finding each kernel32 export
 * with LookUp when it is called and forwarding to it. A missing export ends the call early with
 * nullopt or false, so the program still loads where the export is absent.
 */
#include "platform/win32/wow64_win32.h"

#include <windows.h>

#include "platform/win32/proc_address.h"

namespace {

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
using DisableRedirectionFn = BOOL(WINAPI*)(PVOID*);
using RevertRedirectionFn = BOOL(WINAPI*)(PVOID);

// kernel32 is mapped into every process; loading it is the fallback should
// the module handle not be found.
HMODULE Kernel32() {
  HMODULE module = GetModuleHandleW(L"KERNEL32.DLL");
  return module ? module : LoadLibraryW(L"KERNEL32.DLL");
}

}  // namespace

std::optional<bool> Win32Wow64::IsWow64Process() {
  auto isWow64Process = LookUp<IsWow64ProcessFn>(Kernel32(), "IsWow64Process");
  if (!isWow64Process) return std::nullopt;
  BOOL underWow64 = FALSE;
  // A call that fails is answered as not under WOW64, while a missing function stays nullopt.
  if (!isWow64Process(GetCurrentProcess(), &underWow64)) return false;
  return underWow64 != FALSE;
}

std::optional<uint16_t> Win32Wow64::NativeProcessorArchitecture() {
  auto getNativeSystemInfo = LookUp<GetNativeSystemInfoFn>(Kernel32(), "GetNativeSystemInfo");
  if (!getNativeSystemInfo) return std::nullopt;
  SYSTEM_INFO info = {};
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture;
}

// On success saved holds the value that the matching RevertFsRedirection call must be given back.
bool Win32Wow64::DisableFsRedirection(void** saved) {
  auto disable = LookUp<DisableRedirectionFn>(GetModuleHandleW(L"kernel32.dll"), "Wow64DisableWow64FsRedirection");
  if (!disable) return false;
  disable(saved);
  return true;
}

bool Win32Wow64::RevertFsRedirection(void* saved) {
  auto revert = LookUp<RevertRedirectionFn>(GetModuleHandleW(L"kernel32.dll"), "Wow64RevertWow64FsRedirection");
  if (!revert) return false;
  revert(saved);
  return true;
}
