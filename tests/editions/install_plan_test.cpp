#include "editions/install_plan.h"

#include <gtest/gtest.h>

#include "editions/support_flags.h"
#include "tests/fakes/fake_profile_api.h"
#include "platform/error.h"

namespace {

const Text kPackageDir = u"C:\\Temp\\cpginstall\\install\\";
const Text kHostRoot = u"C:\\Host\\Config";

// The configuration that ships inside the package.
void AddShippedConfig(FakeProfileApi& api) {
  api.AddSection(u"配置", {{u"标题", u"Kavro插件安装"}});
  std::vector<std::pair<Text, Text>> support;
  for (const Edition& edition : EditionCatalogue) support.push_back({edition.key, u"1"});
  api.AddSection(u"支持", support);
  for (const Edition& edition : EditionCatalogue) {
    api.AddSection(edition.key, {{u"文件1", edition.win64Only ? u"64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg"
                                                              : u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg"}});
  }
}

// What startup makes of one edition: the plan, or none and the support flag
// cleared; or the error that ends the start.
struct Built {
  bool flag = true;
  std::optional<InstallPlan> plan;
  std::optional<Text> error;
};

Built Build(FakeProfileApi& api, EditionKey key, const Text& hostRoot) {
  ProfileFile config(api, u"C:\\Temp\\cpginstall\\install\\install.ini");
  Built built;
  try {
    built.plan = BuildInstallPlan(config, kPackageDir, key, hostRoot);
    built.flag = built.plan.has_value();
  } catch (const Error& error) {
    built.error = error.message;
  }
  return built;
}

}  // namespace

TEST(SupportFlags, ShippedConfigSupportsEveryEditionWithOneEntryPlans) {
  FakeProfileApi api;
  AddShippedConfig(api);
  ProfileFile config(api, u"install.ini");
  SupportFlags flags = ReadSupportFlags(config);
  for (int i = 0; i < kEditionCount; ++i) {
    const Edition& edition = EditionCatalogue[i];
    SCOPED_TRACE(ToUtf8(edition.key));
    EXPECT_TRUE(flags[i]);
    Built built = Build(api, edition.key, kHostRoot);
    ASSERT_FALSE(built.error);
    ASSERT_TRUE(built.plan);
    const InstallPlan expected = edition.win64Only
        ? InstallPlan{{kPackageDir + u"64\\1.cpg", u"C:\\Host\\Draw\\Plugins64\\Pelmo.cpg"}}
        : InstallPlan{{kPackageDir + u"32\\1.cpg", u"C:\\Host\\Draw\\Plugins\\Pelmo.cpg"}};
    EXPECT_EQ(*built.plan, expected);
    EXPECT_TRUE(built.flag);
  }
}

TEST(SupportFlags, ValuesReadAsIntegersInCatalogueOrder) {
  struct Case {
    std::optional<Text> value;  // nullopt: the key is absent
    bool supported;
  };
  const Case cases[] = {
      {u"1", true},    {u"-1", true},     {u"0x10", true}, {u"$1F", true},        {u" 2", true},
      {u"0", false},   {u"0x", false},    {u"yes", false}, {u"1x", false},       {u"", false},
      {std::nullopt, false},              {u"4294967296", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? ToUtf8(*c.value) : "absent");
    // The value under test goes to X8_64 only; X4 is always 1, to show each flag reads its own key.
    FakeProfileApi api;
    std::vector<std::pair<Text, Text>> support = {{u"X4", u"1"}};
    if (c.value) support.push_back({u"X8_64", *c.value});
    api.AddSection(u"支持", support);
    SupportFlags flags = ReadSupportFlags(ProfileFile(api, u"install.ini"));
    SupportFlags expected{};
    expected[0] = true;
    expected[7] = c.supported;
    EXPECT_EQ(flags, expected);
  }
}

TEST(SupportFlags, MissingSupportSectionSupportsNothing) {
  FakeProfileApi api;
  api.AddSection(u"X4", {{u"文件1", u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg"}});
  EXPECT_EQ(ReadSupportFlags(ProfileFile(api, u"install.ini")), SupportFlags{});
}

TEST(InstallPlan, InstallRootDropsOneTrailingBackslashThenTheLastSixUnitsWhateverTheyAre) {
  const std::pair<Text, Text> cases[] = {
      {u"C:\\Host\\Config", u"C:\\Host\\"},
      {u"C:\\Host\\Config\\", u"C:\\Host\\"},
      {u"C:\\Host\\Config\\\\", u"C:\\Host\\C"},  // only one backslash goes
      {u"C:\\Host\\Config/", u"C:\\Host\\C"},        // a slash is a unit like any other
      {u"C:\\Host\\Daten1\\", u"C:\\Host\\"},        // six units whatever they are
      {u"C:\\ab", u"C:\\ab"},                        // five units: used whole
      {u"C:\\ab\\", u"C:\\ab"},                      // five once the backslash is gone
      {u"C:\\abc", u""},                             // six units: nothing left
      {u"C:\\abc\\", u""},
      {u"\\", u""},
      {u"D:\\设计\\Config", u"D:\\设计\\"},
      {u"D:\\设计\\Config\\", u"D:\\设计\\"},
  };
  for (const auto& [hostRoot, installRoot] : cases) EXPECT_EQ(InstallRootOf(hostRoot), installRoot) << ToUtf8(hostRoot);
}

TEST(InstallPlan, EntryValuesSplitIntoSourceAndDestination) {
  struct Case {
    Text hostRoot;
    Text value;
    Text source;
    Text destination;
  };
  const Case cases[] = {
      {kHostRoot, u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg", kPackageDir + u"32\\1.cpg", u"C:\\Host\\Draw\\Plugins\\Pelmo.cpg"},
      {u"C:\\Host\\Config\\", u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg", kPackageDir + u"32\\1.cpg",
       u"C:\\Host\\Draw\\Plugins\\Pelmo.cpg"},
      {u"C:\\ab", u"a;b", kPackageDir + u"a", u"C:\\abb"},
      // Fields after the second are ignored.
      {kHostRoot, u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg;extra", kPackageDir + u"32\\1.cpg",
       u"C:\\Host\\Draw\\Plugins\\Pelmo.cpg"},
      // A folder entry: the empty source is the package folder itself.
      {kHostRoot, u";Draw\\Plugins\\Kavro\\", kPackageDir, u"C:\\Host\\Draw\\Plugins\\Kavro\\"},
      // Pieces that a ";" ends count even when empty.
      {kHostRoot, u";;", kPackageDir, u"C:\\Host\\"},
      {kHostRoot, u"a;;", kPackageDir + u"a", u"C:\\Host\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.value));
    FakeProfileApi api;
    api.AddSection(u"X7_32", {{u"文件1", c.value}});
    Built built = Build(api, u"X7_32", c.hostRoot);
    ASSERT_FALSE(built.error) << ToUtf8(*built.error);
    ASSERT_TRUE(built.plan);
    EXPECT_EQ(*built.plan, (InstallPlan{{c.source, c.destination}}));
  }
}

TEST(InstallPlan, EntryWithoutSourceAndDestinationFailsNamingIt) {
  for (const Text value : {u"", u"32\\1.cpg", u"32\\1.cpg;", u";"}) {
    SCOPED_TRACE(ToUtf8(value));
    FakeProfileApi api;
    api.AddSection(u"X8_64", {{u"文件1", u"64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg"}, {u"文件2", value}, {u"文件3", u"a;b"}});
    Built built = Build(api, u"X8_64", kHostRoot);
    ASSERT_TRUE(built.error);
    EXPECT_EQ(*built.error, u"Entry \"文件2\" of section \"X8_64\" needs a source and a destination separated by \";\": \"" +
                                value + u"\"");
    // Like a duplicate: the error ends the start, and no plan comes back.
    EXPECT_FALSE(built.plan);
  }
}

TEST(InstallPlan, FieldsThatLeaveTheirFolderFailNamingSectionKeyAndValue) {
  const Text refused[] = {
      u"\\Windows\\evil.dll;Draw\\Plugins\\Pelmo.cpg",      // rooted source
      u"32\\1.cpg;\\Windows\\System32\\evil.dll",           // rooted destination
      u"32\\1.cpg;/Windows/evil.dll",
      u"32\\1.cpg;\\\\server\\share\\evil.dll",
      u"C:\\Users\\x\\evil.cpg;Draw\\Plugins\\Pelmo.cpg",  // a drive
      u"32\\1.cpg;C:\\Windows\\evil.dll",
      u"32\\1.cpg;C:evil.dll",                           // a drive without a separator
      u"..\\..\\Desktop\\evil.cpg;Draw\\Plugins\\Pelmo.cpg", // climbing out of the package
      u"32\\1.cpg;..\\..\\Windows\\evil.dll",
      u"32\\1.cpg;Draw\\Plugins\\..\\..\\..\\evil.dll",
      u"32\\1.cpg;Draw/../../evil.dll",
      u"32\\1.cpg;Draw\\.. \\..\\evil.dll",                 // Windows trims the space
      u"32\\1.cpg;Draw\\...\\evil.dll",
      u"32\\1.cpg;..",
      u"32\\1.cpg;Draw\\..\\",                               // a folder entry too
  };
  for (const Text& value : refused) {
    SCOPED_TRACE(ToUtf8(value));
    FakeProfileApi api;
    api.AddSection(u"X8_64", {{u"文件1", u"64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg"}, {u"文件2", value}});
    Built built = Build(api, u"X8_64", kHostRoot);
    ASSERT_TRUE(built.error);
    EXPECT_EQ(*built.error, u"Entry \"文件2\" of section \"X8_64\" names a path outside the package or the host "
                            u"folder (from a root, with a drive, or with \"..\"): \"" + value + u"\"");
    // Reported like a duplicate: the error ends the start, and no plan comes back.
    EXPECT_FALSE(built.plan);
  }
  const Text accepted[] = {
      u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg",
      u"32\\a..b.cpg;Draw\\..Plugins\\x..\\Pelmo.cpg",  // dots inside names climb nowhere
      u"32\\.\\1.cpg;Draw\\.\\Pelmo.cpg",
      u"32\\1.cpg;Draw\\Pelmo.cpg;..\\..\\ignored",     // fields after the second are not paths
  };
  for (const Text& value : accepted) {
    SCOPED_TRACE(ToUtf8(value));
    FakeProfileApi api;
    api.AddSection(u"X8_64", {{u"文件1", value}});
    EXPECT_FALSE(Build(api, u"X8_64", kHostRoot).error);
  }
}

TEST(InstallPlan, ControlCharactersInAFaultyEntryShowEscaped) {
  FakeProfileApi api;
  api.AddSection(u"X4", {{u"文件\x1b" u"1", u"32\\1.cpg;..\\evil\r\ndll"}});
  Built built = Build(api, u"X4", kHostRoot);
  ASSERT_TRUE(built.error);
  EXPECT_NE(built.error->find(u"\"文件\\x1B1\""), Text::npos) << ToUtf8(*built.error);
  EXPECT_NE(built.error->find(u"..\\evil\\x0D\\x0Adll"), Text::npos) << ToUtf8(*built.error);
}

TEST(InstallPlan, HostRootWithoutAFullInstallRootMeansNoHost) {
  const std::pair<Text, bool> cases[] = {
      {u"C:\\Host\\Config", true},
      {u"d:\\设计\\Config\\", true},
      {u"\\\\server\\share\\Corel\\Config", true},
      {u"C:\\Config", true},                   // the drive's root
      {u"Corel\\Config", false},               // relative to the current folder
      {u"Config", false},                      // six units: an empty root
      {u"abcde", false},                       // five units: used whole, relative
      {u"%ProgramFiles%\\Corel\\Config", false},  // never expanded
      {u"C:Corel\\Config", false},             // relative to the drive's current folder
      {u"\\\\server\\Config", false},          // a server without a share
  };
  for (const auto& [hostRoot, hasHost] : cases) {
    SCOPED_TRACE(ToUtf8(hostRoot));
    FakeProfileApi api;
    AddShippedConfig(api);
    Built built = Build(api, u"X8_64", hostRoot);
    EXPECT_FALSE(built.error);
    EXPECT_EQ(built.flag, hasHost);
    EXPECT_EQ(built.plan.has_value(), hasHost);
  }
}

TEST(InstallPlan, DuplicateSourceFails) {
  FakeProfileApi api;
  api.AddSection(u"X6_32", {{u"文件1", u"32\\1.cpg;A\\1.cpg"},
                            {u"文件2", u"32\\2.cpg;A\\2.cpg"},
                            {u"文件3", u"32\\1.cpg;B\\1.cpg"},
                            {u"文件4", u"32\\4.cpg;A\\4.cpg"}});
  Built built = Build(api, u"X6_32", kHostRoot);
  ASSERT_TRUE(built.error);
  EXPECT_EQ(*built.error, u"Duplicates not allowed");
  EXPECT_FALSE(built.plan);
}

TEST(InstallPlan, SourcesDifferingInLetterCaseAreTwoEntries) {
  FakeProfileApi api;
  api.AddSection(u"X6_32", {{u"文件1", u"32\\1.cpg;A\\1.cpg"}, {u"文件2", u"32\\1.CPG;A\\2.cpg"}});
  Built built = Build(api, u"X6_32", kHostRoot);
  ASSERT_FALSE(built.error);
  EXPECT_EQ(built.plan->size(), 2u);
}

TEST(InstallPlan, EmptyHostRootClearsTheFlagAndGivesNoPlan) {
  FakeProfileApi api;
  AddShippedConfig(api);
  Built built = Build(api, u"X8_64", u"");
  EXPECT_FALSE(built.error);
  EXPECT_FALSE(built.flag);
  EXPECT_FALSE(built.plan);
}

TEST(InstallPlan, MissingOrEmptySectionGivesAnEmptyPlanAndKeepsSupport) {
  FakeProfileApi api;
  api.AddSection(u"X5");
  for (EditionKey key : {u"X5", u"2018_64"}) {
    Built built = Build(api, key, kHostRoot);
    EXPECT_FALSE(built.error);
    EXPECT_TRUE(built.flag);
    ASSERT_TRUE(built.plan);
    EXPECT_TRUE(built.plan->empty());
  }
}
