/*
 * Reads the registry below HKEY_LOCAL_MACHINE for the Win32 build. RegKey carries the HKEY as an
 * opaque value: OpenKey makes one, the query and enumeration methods take it, and CloseKey
 * releases it. Each method reports only success or failure, and the Windows error code is not
 * kept.
 */
#include "platform/win32/registry_win32.h"

#include <windows.h>

#include "platform/win32/wide.h"

namespace {

HKEY Handle(RegKey key) { return reinterpret_cast<HKEY>(key); }

}  // namespace

bool Win32Registry::OpenKey(const Text& path, uint32_t access, RegKey* key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(path), 0, access, &opened) != ERROR_SUCCESS) return false;
  *key = reinterpret_cast<RegKey>(opened);
  return true;
}

bool Win32Registry::QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) {
  DWORD count = 0;
  DWORD longest = 0;
  if (RegQueryInfoKeyW(Handle(key), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  *subkeys = count;
  *maxSubkeyLength = longest;
  return true;
}

// RegEnumKeyExW counts the terminating NUL in the buffer size it is given but not in the length it
// answers. bufferChars must therefore be at least one more than the longest length from
// QueryInfoKey.
bool Win32Registry::EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) {
  Text buffer(bufferChars, u'\0');
  DWORD length = bufferChars;
  if (RegEnumKeyExW(Handle(key), index, reinterpret_cast<wchar_t*>(buffer.data()), &length, nullptr, nullptr,
                    nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  buffer.resize(length);
  *name = std::move(buffer);
  return true;
}

bool Win32Registry::QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                               uint32_t* size) {
  DWORD valueType = REG_NONE;
  // On entry, *size is the byte capacity to ask for. On return, it holds the value's byte count.
  // With data null, the call only reports the size.
  DWORD bytes = *size;
  if (data) data->resize(bytes);
  if (RegQueryValueExW(Handle(key), Wide(name), nullptr, &valueType, data ? data->data() : nullptr, &bytes) !=
      ERROR_SUCCESS) {
    return false;
  }
  if (data) data->resize(bytes);
  *type = valueType;
  *size = bytes;
  return true;
}

void Win32Registry::CloseKey(RegKey key) { RegCloseKey(Handle(key)); }
