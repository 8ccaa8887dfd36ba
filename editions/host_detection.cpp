#include "editions/host_detection.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/escape_controls.h"
#include "platform/integer_text.h"

namespace {

const Text kHostKey = u"SOFTWARE\\Corel\\CorelDRAW";

// Full access, not read access: a key opens only where the process could also
// write it, which is what the elevated installer expects of HKLM.
constexpr uint32_t kKeyAllAccess = 0xF003F;

// The text of a REG_SZ or REG_EXPAND_SZ value up to its first NUL, taken
// literally; empty when the value is missing or has no data.
Text ReadTextValue(Registry& registry, RegKey key, const Text& name) {
  uint32_t type = kRegNone;
  uint32_t size = 0;
  if (!registry.QueryValue(key, name, &type, nullptr, &size) || size == 0) return Text();
  std::vector<uint8_t> data;
  if (!registry.QueryValue(key, name, &type, &data, &size)) Raise(Format(u"Failed to get data for '%s'", name));
  if (type != kRegSz && type != kRegExpandSz) Raise(Format(u"Invalid data type for '%s'", name));
  const size_t bytes = std::min<size_t>(size, data.size());
  const Text text = FromUtf16Le(std::string_view(reinterpret_cast<const char*>(data.data()), bytes));
  return text.substr(0, text.find(u'\0'));
}

// The subkey names of the host key in index order; a name that cannot be read
// (the key changed under the walk) is passed over.
void ListSubkeys(Registry& registry, uint32_t access, std::vector<Text>& names) {
  names.clear();
  const ScopedRegKey key = OpenScopedKey(registry, kHostKey, access);
  if (!key.valid()) return;
  uint32_t count = 0;
  uint32_t maxLength = 0;
  if (!registry.QueryInfoKey(key.get().key, &count, &maxLength)) return;
  for (uint32_t index = 0; index < count; ++index) {
    Text name;
    if (registry.EnumKey(key.get().key, index, maxLength + 1, &name)) names.push_back(std::move(name));
  }
}

void RunPass(Registry& registry, uint32_t viewFlag, RegistryView view, std::vector<Text>& names,
             HostRoots& hostRoots) {
  const uint32_t access = kKeyAllAccess | viewFlag;
  // The host key is closed before its subkeys are opened by their full paths.
  ListSubkeys(registry, access, names);
  for (const Text& name : names) {
    Text configDir;
    {
      const ScopedRegKey subkey = OpenScopedKey(registry, kHostKey + u"\\" + name, access);
      if (subkey.valid()) configDir = ReadTextValue(registry, subkey.get().key, u"ConfigDir");
    }
    if (configDir.empty()) continue;

    const size_t dot = name.find(u'.');
    const Text majorText = dot == Text::npos ? Text() : name.substr(0, dot);
    int32_t major = 0;
    if (!ParseInteger(majorText, &major)) {
      Raise(Format(u"'%s' is not a valid integer value", EscapeControls(majorText)));
    }

    const std::optional<HostFill> fill = LookupEdition(major, view);
    if (!fill) continue;
    Text& root = hostRoots[fill->edition];
    if (fill->rule == FillRule::kSet || root.empty()) root = configDir;
  }
}

}  // namespace

bool IsWin64(Wow64& wow64) {
  // A 64-bit build of this program (the one the tests run under Wine) only
  // starts on 64-bit Windows, where IsWow64Process would answer false.
  if (wow64.ProcessIs64Bit()) return true;
  const std::optional<bool> underWow64 = wow64.IsWow64Process();
  if (!underWow64 || !*underWow64) return false;
  const std::optional<uint16_t> architecture = wow64.NativeProcessorArchitecture();
  if (!architecture) return false;
  return *architecture == kProcessorArchitectureAmd64 || *architecture == kProcessorArchitectureIa64;
}

void DetectHosts(Registry& registry, Wow64& wow64, HostRoots& hostRoots) {
  // Off for the walk, and back on however the walk ends.
  const FsRedirectionOff redirectionOff(wow64);
  std::vector<Text> names;
  if (IsWin64(wow64)) RunPass(registry, kKeyWow64_64Key, RegistryView::k64Bit, names, hostRoots);
  RunPass(registry, kKeyWow64_32Key, RegistryView::k32Bit, names, hostRoots);
}
