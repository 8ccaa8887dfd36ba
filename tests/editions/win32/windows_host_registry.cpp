// Host keys written into the real registry views with the Windows calls
// directly, independently of the registry service under test.
#include <windows.h>

#include <gtest/gtest.h>

#include "../host_registry.h"
#include "platform/win32/registry_win32.h"

namespace {

const Text kHostKey = u"SOFTWARE\\Corel\\CorelDRAW\\";

const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

void DeleteHostKey(uint32_t view) {
  HKEY corel = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corel", 0, KEY_ALL_ACCESS | view, &corel) != ERROR_SUCCESS) return;
  RegDeleteTreeW(corel, L"CorelDRAW");
  RegCloseKey(corel);
}

class WindowsHostRegistry : public HostRegistry {
 public:
  WindowsHostRegistry() { Clear(); }
  ~WindowsHostRegistry() override { Clear(); }

  Registry& registry() override { return registry_; }

  void AddSubkey(uint32_t view, const Text& subkey) override {
    HKEY key = Create(view, subkey);
    if (key) RegCloseKey(key);
  }

  void SetValue(uint32_t view, const Text& subkey, const Text& name, uint32_t type,
                const std::vector<uint8_t>& data) override {
    HKEY key = Create(view, subkey);
    if (!key) return;
    EXPECT_EQ(RegSetValueExW(key, Wide(name), 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
  }

 private:
  static void Clear() {
    DeleteHostKey(KEY_WOW64_64KEY);
    DeleteHostKey(KEY_WOW64_32KEY);
  }

  static HKEY Create(uint32_t view, const Text& subkey) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(kHostKey + subkey), 0, nullptr, 0, KEY_ALL_ACCESS | view,
                                  nullptr, &key, nullptr);
    EXPECT_EQ(result, ERROR_SUCCESS) << "cannot create the test key " << ToUtf8(subkey);
    return result == ERROR_SUCCESS ? key : nullptr;
  }

  Win32Registry registry_;
};

}  // namespace

std::unique_ptr<HostRegistry> MakeWindowsHostRegistry() { return std::make_unique<WindowsHostRegistry>(); }
