// The executable's resources for tests: empty until the test adds named ones.
#pragma once

#include <map>
#include <vector>

#include "platform/resources.h"

class FakeResources : public Resources {
 public:
  // Adds or replaces the RCDATA resource of that name.
  void Add(const Text& name, std::vector<uint8_t> bytes);
  bool Rcdata(const Text& name, std::span<const uint8_t>* data) override;

 private:
  std::map<Text, std::vector<uint8_t>> resources_;  // by name in capitals
};
