// Linux has no registry: the cases run against the one held in memory.
#include "../host_registry.h"

std::vector<std::string> HostRegistryKinds() { return {"Memory"}; }

std::unique_ptr<HostRegistry> MakeHostRegistry(const std::string& kind) {
  return kind == "Memory" ? MakeMemoryHostRegistry() : nullptr;
}
