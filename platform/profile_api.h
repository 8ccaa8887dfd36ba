// Profile (INI) files in the shape of GetPrivateProfileStringW and
// WritePrivateProfileStringW: null section, key or value pointers carry the
// same meaning as the Windows calls give them.
#pragma once

#include <cstdint>

class ProfileApi {
 public:
  virtual ~ProfileApi() = default;
  // With key null: the section's key names, each NUL-terminated, the list ended by a
  // second NUL. With section null: the section names likewise. Answers the number of
  // units copied, not counting the final NUL; size - 2 when a list did not fit.
  virtual uint32_t GetString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                             char16_t* buffer, uint32_t size, const char16_t* file) = 0;
  // Value null deletes the key; key null erases the section. False on failure.
  virtual bool WriteString(const char16_t* section, const char16_t* key, const char16_t* value,
                           const char16_t* file) = 0;
};
