// The user's temporary and special folders.
#pragma once

#include "platform/text.h"

class Folders {
 public:
  virtual ~Folders() = default;
  // GetTempPathW into a buffer of 260 units: ends with a backslash; empty on failure.
  virtual Text TempPath() = 0;
  // GetLongPathNameW: the long form of an existing path; empty on failure.
  virtual Text LongPathName(const Text& path) = 0;
  // SHGetSpecialFolderLocation + SHGetPathFromIDListW: false when either fails.
  virtual bool SpecialFolderPath(int csidl, Text* path) = 0;
};

enum : int { kCsidlAppData = 0x1A };
