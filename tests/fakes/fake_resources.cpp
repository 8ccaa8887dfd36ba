#include "tests/fakes/fake_resources.h"

// Resource names compare without regard to case, as Windows compares them.
void FakeResources::Add(const Text& name, std::vector<uint8_t> bytes) { resources_[AsciiUpper(name)] = std::move(bytes); }

bool FakeResources::Rcdata(const Text& name, std::span<const uint8_t>* data) {
  auto found = resources_.find(AsciiUpper(name));
  if (found == resources_.end()) return false;
  *data = found->second;
  return true;
}
