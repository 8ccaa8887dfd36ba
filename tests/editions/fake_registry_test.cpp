/*
 * Checks the FakeRegistry rules that the detection tests rely on: keys exist per view, names match
 * regardless of letter case, buffers one unit short fail, and denying write access makes only some
 * opens fail.
 */
#include "tests/fakes/fake_registry.h"

#include <gtest/gtest.h>

TEST(FakeRegistry, ViewsNamesAndBuffersBehaveAsWindowsDoes) {
  FakeRegistry registry;
  registry.SetText(kKeyWow64_32Key, u"SOFTWARE\\Corel\\CorelDRAW\\18.0", u"ConfigDir", u"C:\\X8\\Config");
  RegKey key = 0;
  // The key lives in the 32-bit view only, and names ignore letter case.
  EXPECT_FALSE(registry.OpenKey(u"SOFTWARE\\Corel\\CorelDRAW", 0xF013F, &key));
  ASSERT_TRUE(registry.OpenKey(u"software\\corel\\coreldraw", 0xF023F, &key));
  uint32_t count = 0;
  uint32_t longest = 0;
  ASSERT_TRUE(registry.QueryInfoKey(key, &count, &longest));
  EXPECT_EQ(count, 1u);
  // Longest subkey name in characters, not counting its NUL: "18.0" is 4.
  EXPECT_EQ(longest, 4u);
  Text name;
  EXPECT_FALSE(registry.EnumKey(key, 0, 4, &name));  // no room for the NUL
  ASSERT_TRUE(registry.EnumKey(key, 0, 5, &name));
  EXPECT_EQ(name, u"18.0");
  EXPECT_FALSE(registry.EnumKey(key, 1, 5, &name));
  registry.CloseKey(key);

  ASSERT_TRUE(registry.OpenKey(u"SOFTWARE\\Corel\\CorelDRAW\\18.0", 0xF023F, &key));
  uint32_t type = kRegNone;
  uint32_t size = 0;
  // A null data pointer asks only for the type and the size.
  ASSERT_TRUE(registry.QueryValue(key, u"configdir", &type, nullptr, &size));
  EXPECT_EQ(type, kRegSz);
  // The size is in bytes and includes the NUL: 12 characters plus the NUL make 13 UTF-16 units,
  // which is 26 bytes.
  EXPECT_EQ(size, 26u);
  std::vector<uint8_t> data;
  size = 25;
  EXPECT_FALSE(registry.QueryValue(key, u"ConfigDir", &type, &data, &size));  // buffer too small
  size = 26;
  ASSERT_TRUE(registry.QueryValue(key, u"ConfigDir", &type, &data, &size));
  EXPECT_EQ(data.size(), 26u);
  // OpenKeys counts keys that have been opened and not yet closed.
  EXPECT_EQ(registry.OpenKeys(), 1u);
  registry.CloseKey(key);
  EXPECT_EQ(registry.OpenKeys(), 0u);

  // Without administrator rights only reading opens succeed.
  registry.DenyWriteAccess(true);
  EXPECT_FALSE(registry.OpenKey(u"SOFTWARE\\Corel\\CorelDRAW", 0xF023F, &key));
  // With write access denied, an open that combines the 32-bit view flag with a different access
  // mask still succeeds.
  ASSERT_TRUE(registry.OpenKey(u"SOFTWARE\\Corel\\CorelDRAW", 0x20019 | kKeyWow64_32Key, &key));
  registry.CloseKey(key);
}
