// Resources of the running executable's image.
#pragma once

#include "platform/resources.h"

class Win32Resources : public Resources {
 public:
  bool Rcdata(const Text& name, std::span<const uint8_t>* data) override;
};
