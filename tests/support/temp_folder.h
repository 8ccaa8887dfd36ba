// A fresh folder for one test, removed with everything in it afterwards.
// Its path is in Windows form and ends with a backslash, so that test paths
// are joined by plain concatenation as the product joins them.
#pragma once

#include "platform/text.h"

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const Text& path() const { return path_; }

 private:
  Text path_;
};
