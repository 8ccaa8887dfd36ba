#include "platform/portable/portable_resources.h"

namespace {

// Resource names compare without regard to case, as Windows compares them.
Text Key(Text name) {
  for (char16_t& c : name) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return name;
}

}  // namespace

void PortableResources::Add(const Text& name, std::vector<uint8_t> bytes) {
  resources_[Key(name)] = std::move(bytes);
}

bool PortableResources::Rcdata(const Text& name, std::span<const uint8_t>* data) {
  auto found = resources_.find(Key(name));
  if (found == resources_.end()) return false;
  *data = found->second;
  return true;
}
