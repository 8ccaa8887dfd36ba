// The WOW64 services, which older Windows versions may lack: each is looked up
// by name at run time, and a missing one is answered with nullopt or false.
#pragma once

#include <cstdint>
#include <optional>

enum : uint16_t {
  kProcessorArchitectureIntel = 0,
  kProcessorArchitectureIa64 = 6,
  kProcessorArchitectureAmd64 = 9,
  kProcessorArchitectureArm64 = 12,
};

class Wow64 {
 public:
  virtual ~Wow64() = default;
  // True when this process is itself a 64-bit program: it runs on 64-bit Windows by definition.
  virtual bool ProcessIs64Bit() = 0;
  // IsWow64Process for the current process; nullopt when kernel32 or the function is missing.
  virtual std::optional<bool> IsWow64Process() = 0;
  // GetNativeSystemInfo's wProcessorArchitecture; nullopt when the function is missing.
  virtual std::optional<uint16_t> NativeProcessorArchitecture() = 0;
  // Wow64DisableWow64FsRedirection / Wow64RevertWow64FsRedirection. False when the
  // function is missing (nothing was called); the call's own result is not reported.
  virtual bool DisableFsRedirection(void** saved) = 0;
  virtual bool RevertFsRedirection(void* saved) = 0;
};
