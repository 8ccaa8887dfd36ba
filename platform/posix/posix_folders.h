// The temporary and special folders on Linux: $TMPDIR (or /tmp) and the
// per-user configuration folder standing in for the roaming application data.
#pragma once

#include "platform/folders.h"

class PosixFolders : public Folders {
 public:
  Text TempPath() override;
  Text LongPathName(const Text& path) override;
  bool SpecialFolderPath(int csidl, Text* path) override;
};
