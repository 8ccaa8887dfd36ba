// The registry below HKEY_LOCAL_MACHINE, in the shape of the Win32 calls
// (RegOpenKeyExW, RegQueryInfoKeyW, RegEnumKeyExW, RegQueryValueExW,
// RegCloseKey), so that callers keep the exact order and answers of those calls.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"
#include "platform/unique_handle.h"

using RegKey = std::uintptr_t;

enum : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
};

enum : uint32_t {
  kKeyWow64_64Key = 0x0100,
  kKeyWow64_32Key = 0x0200,
};

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens HKEY_LOCAL_MACHINE\path with the access mask, whose view flag picks the view.
  virtual bool OpenKey(const Text& path, uint32_t access, RegKey* key) = 0;
  virtual bool QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) = 0;
  // The name of the subkey at index, read through a buffer of bufferChars units.
  virtual bool EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) = 0;
  // With data null: the type and the size in bytes. Otherwise reads at most *size bytes into data.
  virtual bool QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                          uint32_t* size) = 0;
  virtual void CloseKey(RegKey key) = 0;
};

// An open key together with the registry that closes it.
struct OpenedKey {
  Registry* registry;
  RegKey key;
};

struct RegKeyTraits {
  using Value = OpenedKey;
  static Value None() { return {nullptr, 0}; }
  static bool Valid(Value opened) { return opened.registry != nullptr; }
  static void Close(Value opened) { opened.registry->CloseKey(opened.key); }
};
using ScopedRegKey = UniqueHandle<RegKeyTraits>;

// The key opened with Registry::OpenKey, closed on every path out of the
// owner's scope; an owner of nothing when it cannot be opened.
inline ScopedRegKey OpenScopedKey(Registry& registry, const Text& path, uint32_t access) {
  RegKey key = 0;
  if (!registry.OpenKey(path, access, &key)) return ScopedRegKey();
  return ScopedRegKey(OpenedKey{&registry, key});
}
