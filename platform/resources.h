// Resources of the running executable.
#pragma once

#include <cstdint>
#include <span>

#include "platform/text.h"

class Resources {
 public:
  virtual ~Resources() = default;
  // The bytes of the RCDATA resource of that name (matched without regard to
  // case); false when there is none.
  virtual bool Rcdata(const Text& name, std::span<const uint8_t>* data) = 0;
};
