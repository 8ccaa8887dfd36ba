// Prints what this process learns about WOW64 and the CorelDRAW hosts, through
// the same services the installer uses. Built as i686 it shows, inside the
// emulated 64-bit Windows, that a 32-bit process answers IsWin64 through
// IsWow64Process and GetNativeSystemInfo, and reads both registry views.
// Exit status 0 only when this is a 32-bit process under WOW64 on 64-bit Windows.
#include <windows.h>

#include <cstdio>

#include "editions/host_detection.h"
#include "platform/error.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/wow64_win32.h"

namespace {

const char* Answer(const std::optional<bool>& value) {
  if (!value) return "missing";
  return *value ? "TRUE" : "FALSE";
}

}  // namespace

int wmain() {
  Win32Wow64 wow64;
  const bool process64 = wow64.ProcessIs64Bit();
  const std::optional<bool> underWow64 = wow64.IsWow64Process();
  const std::optional<uint16_t> architecture = wow64.NativeProcessorArchitecture();
  const bool win64 = IsWin64(wow64);
  std::printf("probe: %d-bit process, IsWow64Process: %s, GetNativeSystemInfo wProcessorArchitecture: %d\n",
              process64 ? 64 : 32, Answer(underWow64), architecture ? int(*architecture) : -1);
  std::printf("probe: IsWin64 answered %s through %s\n", win64 ? "true" : "false",
              process64 ? "the process's own pointer size" : "IsWow64Process and GetNativeSystemInfo");

  Win32Registry registry;
  HostRoots roots;
  try {
    DetectHosts(registry, wow64, roots);
  } catch (const Error& error) {
    std::printf("probe: host detection failed: %ls\n", reinterpret_cast<const wchar_t*>(error.message.c_str()));
    return 1;
  }
  for (int e = 0; e < kEditionCount; ++e) {
    std::printf("probe: host %-8ls %ls\n", reinterpret_cast<const wchar_t*>(EditionCatalogue[e].key),
                roots[e].empty() ? L"-" : reinterpret_cast<const wchar_t*>(roots[e].c_str()));
  }
  return !process64 && underWow64.value_or(false) && win64 ? 0 : 1;
}
