// The temporary and roaming application-data folders that a test names.
#pragma once

#include "platform/folders.h"

class FakeFolders : public Folders {
 public:
  Text temp;     // ends with a backslash
  Text appData;  // without one; empty: Windows names none
  Text TempPath() override { return temp; }
  Text LongPathName(const Text& path) override { return path; }
  bool SpecialFolderPath(int csidl, Text* path) override {
    if (csidl != kCsidlAppData || appData.empty()) return false;
    *path = appData;
    return true;
  }
};
