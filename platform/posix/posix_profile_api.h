// Profile files on Linux: the Windows rules of the profile engine over files
// reached by their Windows paths (each backslash standing for a slash).
#pragma once

#include "platform/profile_api.h"

class PosixProfileApi : public ProfileApi {
 public:
  // The ANSI code page in which files without the UTF-16LE byte-order mark are read and written.
  explicit PosixProfileApi(unsigned codePage) : codePage_(codePage) {}

  uint32_t GetString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                     uint32_t size, const char16_t* file) override;
  bool WriteString(const char16_t* section, const char16_t* key, const char16_t* value,
                   const char16_t* file) override;

 private:
  unsigned codePage_;
};
