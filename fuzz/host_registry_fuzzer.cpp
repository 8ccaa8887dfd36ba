// The host registry is read as it stands, whatever an installer or a hand
// left there: subkey names of any text, "ConfigDir" values of any type and
// size. The walk either ends with an Error a person can read or fills host
// roots with texts that are really there, and leaves no key open either way.
//
// Input: records of a view bit, a subkey name, a value type and the value's
// bytes; a flags byte at the end says whether Windows is 64-bit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "fuzz/check.h"
#include "editions/host_detection.h"
#include "platform/error.h"
#include "platform/portable/memory_registry.h"

namespace {

class FixedWow64 : public Wow64 {
 public:
  explicit FixedWow64(bool windows64) : windows64_(windows64) {}
  bool ProcessIs64Bit() override { return false; }
  std::optional<bool> IsWow64Process() override { return windows64_; }
  std::optional<uint16_t> NativeProcessorArchitecture() override { return kProcessorArchitectureAmd64; }
  bool DisableFsRedirection(void**) override { return true; }
  bool RevertFsRedirection(void*) override { return true; }

 private:
  bool windows64_;
};

Text Units(const std::string& raw) {
  Text text;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(raw[i]) | static_cast<unsigned char>(raw[i + 1]) << 8);
    // A backslash would make a deeper key, not a subkey of that name.
    text += unit == u'\\' ? u'_' : unit;
  }
  return text;
}

// A text value's text: its UTF-16 units up to the first NUL.
Text TextOf(const std::vector<uint8_t>& data) {
  Text text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    char16_t unit = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool windows64 = input.ConsumeBool();
  MemoryRegistry registry;
  std::set<Text> texts;  // every ConfigDir text that the registry holds
  const Text hostKey = u"SOFTWARE\\Corel\\CorelDRAW\\";
  for (int records = 0; records < 16 && input.remaining_bytes() > 0; ++records) {
    const uint32_t view = input.ConsumeBool() ? kKeyWow64_64Key : kKeyWow64_32Key;
    const Text name = Units(input.ConsumeRandomLengthString(24));
    static const uint32_t kTypes[] = {kRegSz, kRegExpandSz, kRegNone, kRegBinary, kRegDword, kRegMultiSz};
    const uint32_t type = input.PickValueInArray(kTypes);
    std::string raw = input.ConsumeRandomLengthString(48);
    std::vector<uint8_t> value(raw.begin(), raw.end());
    if (name.empty()) continue;
    if (input.ConsumeBool()) {
      registry.AddKey(view, hostKey + name);
      continue;
    }
    if (type == kRegSz || type == kRegExpandSz) texts.insert(TextOf(value));
    registry.SetValue(view, hostKey + name, u"ConfigDir", type, std::move(value));
  }

  FixedWow64 wow64(windows64);
  HostRoots roots;
  try {
    DetectHosts(registry, wow64, roots);
  } catch (const Error& error) {
    Check(error.message == u"Invalid data type for 'ConfigDir'" ||
          (error.message.starts_with(u"'") && error.message.ends_with(u"' is not a valid integer value")));
  }
  Check(registry.OpenKeys() == 0);
  for (int i = 0; i < kEditionCount; ++i) {
    if (roots[i].empty()) continue;
    Check(texts.count(roots[i]) == 1);
    // On 32-bit Windows the 64-bit view is never read, so no 64-bit edition is found.
    Check(windows64 || !EditionCatalogue[i].win64Only);
  }
  return 0;
}
