#include "host_registry.h"

#include "platform/portable/memory_registry.h"

#ifdef _WIN32
std::unique_ptr<HostRegistry> MakeWindowsHostRegistry();
#endif

namespace {

const Text kHostKey = u"SOFTWARE\\Corel\\CorelDRAW\\";

class MemoryHostRegistry : public HostRegistry {
 public:
  Registry& registry() override { return registry_; }
  void AddSubkey(uint32_t view, const Text& subkey) override { registry_.AddKey(view, kHostKey + subkey); }
  void SetValue(uint32_t view, const Text& subkey, const Text& name, uint32_t type,
                const std::vector<uint8_t>& data) override {
    registry_.SetValue(view, kHostKey + subkey, name, type, data);
  }

 private:
  MemoryRegistry registry_;
};

}  // namespace

std::vector<std::string> HostRegistryKinds() {
#ifdef _WIN32
  return {"Memory", "Windows"};
#else
  return {"Memory"};
#endif
}

std::unique_ptr<HostRegistry> MakeHostRegistry(const std::string& kind) {
  if (kind == "Memory") return std::make_unique<MemoryHostRegistry>();
#ifdef _WIN32
  if (kind == "Windows") return MakeWindowsHostRegistry();
#endif
  return nullptr;
}

std::vector<uint8_t> TextData(const Text& text) {
  std::vector<uint8_t> data;
  for (char16_t unit : text) {
    data.push_back(static_cast<uint8_t>(unit & 0xFF));
    data.push_back(static_cast<uint8_t>(unit >> 8));
  }
  data.insert(data.end(), {0, 0});
  return data;
}

std::vector<uint8_t> DwordData(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}
