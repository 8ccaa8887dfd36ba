/*
 * Passes profile reads and writes straight to the Windows private-profile functions, converting
 * the char16_t pointers with Wide. GetString answers the count of characters it copied, without
 * the terminating NUL.
 */
#include "platform/win32/profile_api_win32.h"

#include <windows.h>

#include "platform/win32/wide.h"

// The texts pass through unchanged, null pointers included.
uint32_t Win32ProfileApi::GetString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                                    char16_t* buffer, uint32_t size, const char16_t* file) {
  // A null section or key lists names instead of reading a value.
  return GetPrivateProfileStringW(Wide(section), Wide(key), Wide(fallback), reinterpret_cast<wchar_t*>(buffer), size,
                                  Wide(file));
}

bool Win32ProfileApi::WriteString(const char16_t* section, const char16_t* key, const char16_t* value,
                                  const char16_t* file) {
  return WritePrivateProfileStringW(Wide(section), Wide(key), Wide(value), Wide(file)) != FALSE;
}
