// Host keys written into the real registry views with the Windows calls
// directly, independently of the registry service under test.
#include <windows.h>

#include <gtest/gtest.h>

#include "../host_registry.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide.h"

namespace {

const Text kHostKey = u"SOFTWARE\\Corel\\CorelDRAW\\";

// Removes the host key and everything below it from one view. When the parent key cannot be
// opened, for instance because it does not exist yet, nothing is deleted.
void DeleteHostKey(uint32_t view) {
  HKEY corel = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Corel", 0, KEY_ALL_ACCESS | view, &corel) != ERROR_SUCCESS) return;
  const ScopedHkey owned(corel);
  RegDeleteTreeW(corel, L"CorelDRAW");
}

class WindowsHostRegistry : public HostRegistry {
 public:
  // Clearing in both the constructor and the destructor means each test starts and ends with no
  // host keys in either view, whatever an earlier run left.
  WindowsHostRegistry() { Clear(); }
  ~WindowsHostRegistry() override { Clear(); }

  Registry& registry() override { return registry_; }

  void AddSubkey(uint32_t view, const Text& subkey) override {
    Create(view, subkey);
  }

  void SetValue(uint32_t view, const Text& subkey, const Text& name, uint32_t type,
                const std::vector<uint8_t>& data) override {
    // Create has already reported any failure to the test, so an invalid key only skips the write
    // rather than passing a null handle on.
    const ScopedHkey key = Create(view, subkey);
    if (!key.valid()) return;
    EXPECT_EQ(RegSetValueExW(key.get(), Wide(name), 0, type, data.data(), static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }

 private:
  static void Clear() {
    DeleteHostKey(KEY_WOW64_64KEY);
    DeleteHostKey(KEY_WOW64_32KEY);
  }

  // RegCreateKeyExW opens the key if it exists and otherwise makes it along with any missing
  // parents. The view flag ORed into the access picks the 64-bit or 32-bit view.
  static ScopedHkey Create(uint32_t view, const Text& subkey) {
    HKEY key = nullptr;
    LONG result = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(kHostKey + subkey), 0, nullptr, 0, KEY_ALL_ACCESS | view,
                                  nullptr, &key, nullptr);
    EXPECT_EQ(result, ERROR_SUCCESS) << "cannot create the test key " << ToUtf8(subkey);
    return ScopedHkey(result == ERROR_SUCCESS ? key : nullptr);
  }

  Win32Registry registry_;
};

}  // namespace

std::vector<std::string> HostRegistryKinds() { return {"Memory", "Windows"}; }

// Any kind not listed by HostRegistryKinds gives nullptr.
std::unique_ptr<HostRegistry> MakeHostRegistry(const std::string& kind) {
  if (kind == "Memory") return MakeMemoryHostRegistry();
  if (kind == "Windows") return std::make_unique<WindowsHostRegistry>();
  return nullptr;
}
