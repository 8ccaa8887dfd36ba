// The registry below HKEY_LOCAL_MACHINE, in the shape of the Win32 calls
// (RegOpenKeyExW, RegQueryInfoKeyW, RegEnumKeyExW, RegQueryValueExW,
// RegCloseKey), so that callers keep the exact order and answers of those calls.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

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

// Owns an open key; closes it on every path out of the scope.
class ScopedRegKey {
 public:
  explicit ScopedRegKey(Registry& registry) : registry_(registry) {}
  ~ScopedRegKey() { Close(); }
  ScopedRegKey(const ScopedRegKey&) = delete;
  ScopedRegKey& operator=(const ScopedRegKey&) = delete;

  bool Open(const Text& path, uint32_t access) {
    Close();
    open_ = registry_.OpenKey(path, access, &key_);
    return open_;
  }
  void Close() {
    if (open_) registry_.CloseKey(key_);
    open_ = false;
  }
  RegKey get() const { return key_; }

 private:
  Registry& registry_;
  RegKey key_ = 0;
  bool open_ = false;
};
