// Resources for builds without an executable's resource section: empty until
// a caller (a test) adds named resources.
#pragma once

#include <map>
#include <vector>

#include "platform/resources.h"

class PortableResources : public Resources {
 public:
  // Adds or replaces the RCDATA resource of that name.
  void Add(const Text& name, std::vector<uint8_t> bytes);
  bool Rcdata(const Text& name, std::span<const uint8_t>* data) override;

 private:
  std::map<Text, std::vector<uint8_t>> resources_;
};
