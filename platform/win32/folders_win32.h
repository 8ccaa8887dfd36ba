// The temporary and special folders as Windows names them.
#pragma once

#include "platform/folders.h"

class Win32Folders : public Folders {
 public:
  Text TempPath() override;
  Text LongPathName(const Text& path) override;
  bool SpecialFolderPath(int csidl, Text* path) override;
};
