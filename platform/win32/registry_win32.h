// The registry of Windows, below HKEY_LOCAL_MACHINE.
#pragma once

#include "platform/registry.h"

// Opens keys relative to HKEY_LOCAL_MACHINE. Each RegKey it hands out is the HKEY itself and stays
// valid until CloseKey.
class Win32Registry : public Registry {
 public:
  bool OpenKey(const Text& path, uint32_t access, RegKey* key) override;
  bool QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) override;
  bool EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) override;
  bool QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                  uint32_t* size) override;
  void CloseKey(RegKey key) override;
};
