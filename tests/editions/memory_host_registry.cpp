/*
 * Supplies the in-memory kind of host registry. Every subkey and value is written below one fixed
 * host key of a FakeRegistry, and registry() hands that registry to the code under test. TextData
 * and DwordData build value bytes in the layouts Windows stores.
 */
#include "host_registry.h"

#include "tests/fakes/fake_registry.h"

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
  FakeRegistry registry_;
};

}  // namespace

std::unique_ptr<HostRegistry> MakeMemoryHostRegistry() { return std::make_unique<MemoryHostRegistry>(); }

std::vector<uint8_t> TextData(const Text& text) {
  // The NUL is added before conversion, so "ab" gives six bytes: a, 0, b, 0, 0, 0.
  const std::string bytes = ToUtf16Le(text + u'\0');
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Least significant byte first: 0x01020304 gives 04 03 02 01.
std::vector<uint8_t> DwordData(uint32_t value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}
