#include "tests/support/test_platform.h"

#ifdef _WIN32
#include "platform/win32/file_system_win32.h"
#include "platform/win32/profile_api_win32.h"
#else
#include "platform/portable/posix_file_system.h"
#include "platform/portable/profile_api_portable.h"
#endif

namespace {

const Text kHostKey = u"SOFTWARE\\Corel\\CorelDRAW";

uint32_t ViewOf(uint32_t access) { return access & (kKeyWow64_64Key | kKeyWow64_32Key); }

char16_t Upper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

}  // namespace

void FakeRegistry::AddHost(uint32_t view, const Text& subkey, const Text& configDir) {
  hosts_[view].push_back({subkey, configDir});
}

bool FakeRegistry::OpenKey(const Text& path, uint32_t access, RegKey* key) {
  uint32_t view = ViewOf(access);
  log.push_back((view == kKeyWow64_64Key ? u"64:" : u"32:") + path);
  bool found = path == kHostKey && !hosts_[view].empty();
  for (const Host& host : hosts_[view]) found = found || path == kHostKey + u"\\" + host.subkey;
  if (!found) return false;
  open_.push_back({view, path});
  *key = open_.size();
  return true;
}

bool FakeRegistry::QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) {
  const auto& [view, path] = open_[key - 1];
  *subkeys = path == kHostKey ? static_cast<uint32_t>(hosts_[view].size()) : 0;
  *maxSubkeyLength = 0;
  for (const Host& host : hosts_[view]) *maxSubkeyLength = std::max<uint32_t>(*maxSubkeyLength, host.subkey.size());
  return true;
}

bool FakeRegistry::EnumKey(RegKey key, uint32_t index, uint32_t, Text* name) {
  const auto& [view, path] = open_[key - 1];
  if (path != kHostKey || index >= hosts_[view].size()) return false;
  *name = hosts_[view][index].subkey;
  return true;
}

bool FakeRegistry::QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                              uint32_t* size) {
  const auto& [view, path] = open_[key - 1];
  if (name != u"ConfigDir") return false;
  for (const Host& host : hosts_[view]) {
    if (path != kHostKey + u"\\" + host.subkey) continue;
    Text text = host.configDir + u'\0';
    uint32_t bytes = static_cast<uint32_t>(text.size() * 2);
    *type = kRegSz;
    if (data != nullptr) {
      if (*size < bytes) return false;
      data->assign(bytes, 0);
      for (size_t i = 0; i < text.size(); ++i) {
        (*data)[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
        (*data)[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
      }
    }
    *size = bytes;
    return true;
  }
  return false;
}

bool FakeResources::Rcdata(const Text& name, std::span<const uint8_t>* data) {
  Text upper;
  for (char16_t unit : name) upper += Upper(unit);
  auto found = rcdata.find(upper);
  if (found == rcdata.end()) return false;
  *data = found->second;
  return true;
}

#ifdef _WIN32
TestPlatform::TestPlatform(const Text& root)
    : files(std::make_unique<Win32FileSystem>()),
      profiles(std::make_unique<Win32ProfileApi>()),
#else
TestPlatform::TestPlatform(const Text& root)
    : files(std::make_unique<PosixFileSystem>()),
      profiles(std::make_unique<PortableProfileApi>(936)),
#endif
      platform{registry, wow64, *files, folders, resources, *profiles, processes} {
  folders.temp = root + u"Temp\\";
  folders.appData = root + u"AppData";
}

TestPlatform::~TestPlatform() = default;
