// A registry that a test fills with host keys below HKLM\SOFTWARE\Corel\CorelDRAW,
// so that one table of cases runs against the in-memory registry and, in the
// Windows build, against the real registry views.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

class HostRegistry {
 public:
  virtual ~HostRegistry() = default;
  virtual Registry& registry() = 0;
  // view is kKeyWow64_64Key or kKeyWow64_32Key; subkey is below the host key.
  virtual void AddSubkey(uint32_t view, const Text& subkey) = 0;
  virtual void SetValue(uint32_t view, const Text& subkey, const Text& name, uint32_t type,
                        const std::vector<uint8_t>& data) = 0;
};

// "Memory" everywhere, and "Windows" in the Windows build.
std::vector<std::string> HostRegistryKinds();
std::unique_ptr<HostRegistry> MakeHostRegistry(const std::string& kind);
// The registry held in memory.
std::unique_ptr<HostRegistry> MakeMemoryHostRegistry();

// Value data as Windows stores it.
std::vector<uint8_t> TextData(const Text& text);  // UTF-16LE with the terminating NUL
std::vector<uint8_t> DwordData(uint32_t value);
