// The WOW64 functions of kernel32, looked up by name at every call because
// older Windows versions lack them.
#pragma once

#include "platform/wow64.h"

class Win32Wow64 : public Wow64 {
 public:
  bool ProcessIs64Bit() override { return sizeof(void*) == 8; }
  std::optional<bool> IsWow64Process() override;
  std::optional<uint16_t> NativeProcessorArchitecture() override;
  bool DisableFsRedirection(void** saved) override;
  bool RevertFsRedirection(void* saved) override;
};
