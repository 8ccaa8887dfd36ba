// Profile files through GetPrivateProfileStringW and WritePrivateProfileStringW.
#pragma once

#include "platform/profile_api.h"

// Holds no state: each call names its file, so one instance serves any number of files.
class Win32ProfileApi : public ProfileApi {
 public:
  // size counts char16_t units in buffer.
  uint32_t GetString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                     uint32_t size, const char16_t* file) override;
  bool WriteString(const char16_t* section, const char16_t* key, const char16_t* value,
                   const char16_t* file) override;
};
