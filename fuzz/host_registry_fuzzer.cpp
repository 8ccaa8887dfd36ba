// The host registry is read as it stands, whatever an installer or a hand
// left there: subkey names of any text, "ConfigDir" values of any type and
// size. The walk either ends with an Error a person can read or fills host
// roots with texts that are really there, and leaves no key open either way.
//
// Input: records of a view bit, a subkey name, a value type and the value's
// bytes; a flags byte at the end says whether Windows is 64-bit.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "editions/host_detection.h"
#include "platform/error.h"
#include "tests/fakes/fake_registry.h"
#include "tests/fakes/fake_wow64.h"

namespace {

Text Units(const std::string& raw) {
  Text text = FromUtf16Le(raw);
  // A backslash would make a deeper key, not a subkey of that name.
  std::replace(text.begin(), text.end(), u'\\', u'_');
  return text;
}

// A text value's text: its UTF-16 units up to the first NUL.
Text TextOf(const std::vector<uint8_t>& data) {
  const Text text = FromUtf16Le(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  return text.substr(0, text.find(u'\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool windows64 = input.ConsumeBool();
  FakeRegistry registry;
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

  // A 32-bit process, under WOW64 on 64-bit Windows.
  FakeWow64 wow64({false, windows64, kProcessorArchitectureAmd64, true});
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
