/*
 * Runs DetectHosts against each registry kind and checks which ConfigDir values land in HostRoots
 * by edition, which errors end the walk, and that file-system redirection is switched off and back
 * on as a pair. Detect turns a thrown Error into a message and keeps the roots filled before the
 * throw. FaultyRegistry logs every registry call and injects failures, so the tests can check call
 * order, buffer sizes, access masks and the closing of keys. The last tests check IsWin64 and the
 * FsRedirectionOff guard directly through FakeWow64.
 */
#include "editions/host_detection.h"

#include <gtest/gtest.h>

#include <map>

#include "host_registry.h"
#include "platform/error.h"
#include "tests/fakes/fake_registry.h"
#include "tests/fakes/fake_wow64.h"

namespace {

constexpr uint32_t k64 = kKeyWow64_64Key;
constexpr uint32_t k32 = kKeyWow64_32Key;
// Host key path that the walk opens once per view; every subkey in these tests is created below
// it.
const Text kHostKey = u"SOFTWARE\\Corel\\CorelDRAW";

// A 32-bit process on 64-bit Windows, and one on 32-bit Windows.
FakeWow64::Answers Windows64() { return {false, true, kProcessorArchitectureAmd64, true}; }
// The answers, in order: whether the process is 64-bit, whether it runs under WOW64, the native
// processor architecture, and whether the redirection switches exist.
FakeWow64::Answers Windows32() { return {false, false, kProcessorArchitectureIntel, true}; }

// One subkey to create in a view. type is the registry type of its ConfigDir value, and an empty
// vector still creates the value, unlike nullopt.
struct HostKey {
  uint32_t view;
  Text subkey;
  uint32_t type;
  std::optional<std::vector<uint8_t>> configDir;  // nullopt: the subkey has no ConfigDir
};

// REG_SZ ConfigDir holding the text as UTF-16LE plus its NUL.
HostKey Sz(uint32_t view, Text subkey, Text configDir) { return {view, subkey, kRegSz, TextData(configDir)}; }

struct Detected {
  HostRoots roots;
  std::optional<Text> error;
};

// Catches the Error so a case can check both the message and the roots filled before the throw.
Detected Detect(Registry& registry, FakeWow64& wow64) {
  Detected detected;
  try {
    DetectHosts(registry, wow64, detected.roots);
  } catch (const Error& error) {
    detected.error = error.message;
  }
  return detected;
}

// Linear search of EditionCatalogue by key; gives -1 when no entry has that key.
int Position(EditionKey key) {
  for (int i = 0; i < kEditionCount; ++i) {
    if (Text(EditionCatalogue[i].key) == key) return i;
  }
  return -1;
}

// Builds the expected HostRoots from edition key names; editions that are not named stay as a
// default HostRoots holds them.
HostRoots Roots(const std::map<Text, Text>& byKey) {
  HostRoots roots;
  for (const auto& [key, root] : byKey) roots[Position(key.c_str())] = root;
  return roots;
}

// Redirection was switched off once and back on once with the state Windows handed back.
void ExpectRedirectionPaired(const FakeWow64& wow64) {
  ASSERT_EQ(wow64.Calls().size(), 2u);
  EXPECT_EQ(wow64.Calls()[0].which, FakeWow64::Switch::kOff);
  EXPECT_EQ(wow64.Calls()[1].which, FakeWow64::Switch::kOn);
  // The on call must be given the exact state that the off call handed back.
  EXPECT_EQ(wow64.Calls()[1].state, wow64.Calls()[0].state);
  // Redirection ends back on, whether the walk finished or threw.
  EXPECT_FALSE(wow64.RedirectionOff());
}

// Parameterised by the registry kind name, so the one table of cases runs against every kind that
// HostRegistryKinds lists.
class HostDetection : public testing::TestWithParam<std::string> {};

// The cases fix these rules. The 64-bit view is walked first, and only on 64-bit Windows. Within a
// view a later subkey overwrites an earlier one, except that the 32-bit view fills X4 and X5 only
// while they are empty. The major is the text before the first dot, read as an integer that may
// have leading spaces, a sign or hex, so "$13" gives 19 and "0x14" gives 20. A missing or empty
// ConfigDir skips the subkey before its name is parsed. A bad name or data type throws, and roots
// filled earlier are kept.
TEST_P(HostDetection, FillsHostRootsByViewAndPrecedence) {
  struct Case {
    const char* name;
    bool win64;
    std::vector<HostKey> keys;
    std::map<Text, Text> roots;
    std::optional<Text> error;
  };
  // Subkeys are named so that their order of creation is also the registry's sorted order.
  const Case cases[] = {
      {"NoHostKey", true, {}, {}, {}},
      {"SameMajorInBothViews", true,
       {Sz(k64, u"18.0", u"C:\\X8-64\\Config"), Sz(k32, u"18.0", u"C:\\X8-32\\Config")},
       {{u"X8_64", u"C:\\X8-64\\Config"}, {u"X8_32", u"C:\\X8-32\\Config"}}, {}},
      {"OnlyThe32BitViewOn64BitWindows", true, {Sz(k32, u"14.0", u"C:\\X4\\Config")},
       {{u"X4", u"C:\\X4\\Config"}}, {}},
      {"X4From64BitViewWinsOver32BitView", true,
       {Sz(k64, u"14.0", u"C:\\X4-64\\Config"), Sz(k32, u"14.0", u"C:\\X4-32\\Config")},
       {{u"X4", u"C:\\X4-64\\Config"}}, {}},
      {"LaterFindWinsInOneView", true,
       {Sz(k64, u"18.0", u"C:\\First\\Config"), Sz(k64, u"18.5", u"C:\\Second\\Config"),
        Sz(k32, u"17.0", u"C:\\X7a\\Config"), Sz(k32, u"17.1", u"C:\\X7b\\Config")},
       {{u"X8_64", u"C:\\Second\\Config"}, {u"X7_32", u"C:\\X7b\\Config"}}, {}},
      {"FirstX5FindWinsIn32BitView", true,
       {Sz(k32, u"15.0", u"C:\\First\\Config"), Sz(k32, u"15.1", u"C:\\Second\\Config")},
       {{u"X5", u"C:\\First\\Config"}}, {}},
      {"EveryMajorOfThe64BitView", true,
       {Sz(k64, u"14.0", u"a"), Sz(k64, u"15.0", u"b"), Sz(k64, u"16.0", u"c"), Sz(k64, u"17.0", u"d"),
        Sz(k64, u"18.0", u"e"), Sz(k64, u"19.0", u"f"), Sz(k64, u"20.0", u"g")},
       {{u"X4", u"a"}, {u"X5", u"b"}, {u"X6_64", u"c"}, {u"X7_64", u"d"}, {u"X8_64", u"e"}, {u"2017_64", u"f"},
        {u"2018_64", u"g"}}, {}},
      {"32BitWindowsSkipsThe64BitView", false,
       {Sz(k64, u"14.0", u"C:\\X4-64\\Config"), Sz(k64, u"19.0", u"C:\\2017-64\\Config"),
        Sz(k32, u"19.0", u"C:\\2017-32\\Config")},
       {{u"2017_32", u"C:\\2017-32\\Config"}}, {}},
      {"MajorsOutsideTheCatalogue", true,
       {Sz(k64, u"13.0", u"C:\\X3\\Config"), Sz(k64, u"21.0", u"C:\\2019\\Config"), Sz(k32, u"13.0", u"x"),
        Sz(k32, u"21.0", u"y")},
       {}, {}},
      {"MajorTextWithSignsAndHex", true,
       {Sz(k32, u" +16.0", u"C:\\X6\\Config"), Sz(k32, u"$13.0", u"C:\\2017\\Config"),
        Sz(k32, u"0x14.0.1", u"C:\\2018\\Config")},
       {{u"X6_32", u"C:\\X6\\Config"}, {u"2017_32", u"C:\\2017\\Config"}, {u"2018_32", u"C:\\2018\\Config"}}, {}},
      {"MissingOrEmptyConfigDirSkipsTheName", true,
       {{k64, u"Catalog", kRegSz, std::nullopt}, {k64, u"Languages", kRegSz, TextData(u"")},
        {k64, u"Setup", kRegSz, std::vector<uint8_t>{}}, {k32, u"x.y", kRegDword, std::vector<uint8_t>{}},
        Sz(k32, u"17.0", u"C:\\X7\\Config")},
       {{u"X7_32", u"C:\\X7\\Config"}}, {}},
      {"ExpandSzIsTakenLiterallyAndCutAtNul", true,
       {{k64, u"18.0", kRegExpandSz, TextData(u"%ProgramFiles%\\Corel\\Config")},
        {k32, u"18.0", kRegSz, TextData(Text(u"C:\\X8\\Config\0junk", 17))}},
       {{u"X8_64", u"%ProgramFiles%\\Corel\\Config"}, {u"X8_32", u"C:\\X8\\Config"}}, {}},
      {"NameWithoutDotEndsTheWalk", true,
       {Sz(k64, u"17.0", u"C:\\X7\\Config"), Sz(k64, u"18", u"C:\\X8\\Config"), Sz(k64, u"19.0", u"C:\\2017\\Config"),
        Sz(k32, u"16.0", u"C:\\X6\\Config")},
       {{u"X7_64", u"C:\\X7\\Config"}}, u"'' is not a valid integer value"},
      {"NonNumericMajorEndsTheWalk", true,
       {Sz(k32, u"16.0", u"C:\\X6\\Config"), Sz(k32, u"Draw.18", u"C:\\X8\\Config")},
       {{u"X6_32", u"C:\\X6\\Config"}}, u"'Draw' is not a valid integer value"},
      {"DwordConfigDirEndsTheWalk", true,
       {{k64, u"18.0", kRegDword, DwordData(1)}, Sz(k32, u"16.0", u"C:\\X6\\Config")},
       {}, u"Invalid data type for 'ConfigDir'"},
      {"MultiSzConfigDirEndsTheWalk", false,
       {Sz(k32, u"16.0", u"C:\\X6\\Config"), {k32, u"17.0", kRegMultiSz, TextData(Text(u"C:\\X7\\Config\0", 13))}},
       {{u"X6_32", u"C:\\X6\\Config"}}, u"Invalid data type for 'ConfigDir'"},
      {"BinaryConfigDirEndsTheWalk", true,
       {{k32, u"16.0", kRegBinary, TextData(u"C:\\X6\\Config")}}, {}, u"Invalid data type for 'ConfigDir'"},
  };
  // Each case gets a fresh registry and FakeWow64, so no keys or switch calls carry over from one
  // case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<HostRegistry> hosts = MakeHostRegistry(GetParam());
    for (const HostKey& key : c.keys) {
      // A nullopt ConfigDir creates only the subkey; any vector, even an empty one, is written
      // with its type.
      if (key.configDir) hosts->SetValue(key.view, key.subkey, u"ConfigDir", key.type, *key.configDir);
      else hosts->AddSubkey(key.view, key.subkey);
    }
    FakeWow64 wow64(c.win64 ? Windows64() : Windows32());
    Detected detected = Detect(hosts->registry(), wow64);
    EXPECT_EQ(detected.error, c.error);
    // The whole map is compared, so an edition filled but not listed in the case also fails.
    EXPECT_EQ(detected.roots, Roots(c.roots));
    ExpectRedirectionPaired(wow64);
  }
}

INSTANTIATE_TEST_SUITE_P(Registries, HostDetection, testing::ValuesIn(HostRegistryKinds()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The in-memory registry with faults injected, and a log of the calls the walk makes.
class FaultyRegistry : public FakeRegistry {
 public:
  // When set, EnumKey fails at exactly this index and nowhere else; nullopt never equals an index,
  // so then it fails none.
  std::optional<uint32_t> failEnumIndex;
  bool failQueryInfo = false;
  // Fails only reads that carry a buffer; size probes, which pass a null buffer, still succeed.
  bool failDataRead = false;
  // OpenKey fails for a path exactly equal to this one, before the fake's own lookup runs.
  Text deniedPath;
  std::vector<std::string> log;

  bool OpenKey(const Text& path, uint32_t access, RegKey* key) override {
    log.push_back("open " + ToUtf8(path) + " " + Hex(access));
    if (path == deniedPath) return false;
    return FakeRegistry::OpenKey(path, access, key);
  }
  bool QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) override {
    log.push_back("info");
    return !failQueryInfo && FakeRegistry::QueryInfoKey(key, subkeys, maxSubkeyLength);
  }
  bool EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) override {
    log.push_back("enum " + std::to_string(index) + " " + std::to_string(bufferChars));
    return failEnumIndex != index && FakeRegistry::EnumKey(key, index, bufferChars, name);
  }
  bool QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                  uint32_t* size) override {
    // A null data pointer marks a size probe; the logged number is the size passed in, before the
    // call updates it.
    log.push_back(std::string(data ? "read " : "size ") + ToUtf8(name) + " " + std::to_string(*size));
    return !(data && failDataRead) && FakeRegistry::QueryValue(key, name, type, data, size);
  }
  void CloseKey(RegKey key) override {
    log.push_back("close");
    FakeRegistry::CloseKey(key);
  }

 private:
  static std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof text, "0x%X", value);
    return text;
  }
};

}  // namespace

TEST(HostDetectionWalk, OpensEveryKeyWithFullAccessAndClosesTheHostKeyFirst) {
  FaultyRegistry registry;
  registry.SetText(k64, kHostKey + u"\\18.0", u"ConfigDir", u"C:\\X8\\Config");
  registry.AddKey(k32, kHostKey + u"\\Languages");
  FakeWow64 wow64(Windows64());
  Detected detected = Detect(registry, wow64);
  ASSERT_FALSE(detected.error);
  // For each view the walk opens the host key, queries its info and enumerates with room for the
  // longest name plus its NUL: "18.0" gives 5 and "Languages" gives 10. It closes the host key
  // before opening any subkey. Each subkey gets a size probe starting at 0, and a read with the
  // reported 26 bytes only when the value exists; Languages has no value, so it is closed right
  // after the probe.
  const std::vector<std::string> expected = {
      "open SOFTWARE\\Corel\\CorelDRAW 0xF013F", "info", "enum 0 5", "close",
      "open SOFTWARE\\Corel\\CorelDRAW\\18.0 0xF013F", "size ConfigDir 0", "read ConfigDir 26", "close",
      "open SOFTWARE\\Corel\\CorelDRAW 0xF023F", "info", "enum 0 10", "close",
      "open SOFTWARE\\Corel\\CorelDRAW\\Languages 0xF023F", "size ConfigDir 0", "close",
  };
  EXPECT_EQ(registry.log, expected);
  EXPECT_EQ(detected.roots[Position(u"X8_64")], u"C:\\X8\\Config");
}

TEST(HostDetectionWalk, UnreadableNamesAndKeysArePassedOver) {
  struct Case {
    const char* name;
    void (*inject)(FaultyRegistry&);
    std::map<Text, Text> roots;
  };
  // Only the 32-bit view is walked here. A failed enum index or a denied subkey skips just that
  // subkey; index 1 is 17.0 in sorted order. A denied host key, a failed info query or missing
  // write access leaves the view empty. None of these raises an error.
  const Case cases[] = {
      {"EnumFailsForOneIndex", [](FaultyRegistry& r) { r.failEnumIndex = 1; },
       {{u"X6_32", u"C:\\X6\\Config"}, {u"X8_32", u"C:\\X8\\Config"}}},
      {"SubkeyDenied", [](FaultyRegistry& r) { r.deniedPath = kHostKey + u"\\17.0"; },
       {{u"X6_32", u"C:\\X6\\Config"}, {u"X8_32", u"C:\\X8\\Config"}}},
      {"HostKeyDenied", [](FaultyRegistry& r) { r.deniedPath = kHostKey; }, {}},
      {"KeyInfoFails", [](FaultyRegistry& r) { r.failQueryInfo = true; }, {}},
      {"NoAdministratorRights", [](FaultyRegistry& r) { r.DenyWriteAccess(true); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultyRegistry registry;
    registry.SetText(k32, kHostKey + u"\\16.0", u"ConfigDir", u"C:\\X6\\Config");
    registry.SetText(k32, kHostKey + u"\\17.0", u"ConfigDir", u"C:\\X7\\Config");
    registry.SetText(k32, kHostKey + u"\\18.0", u"ConfigDir", u"C:\\X8\\Config");
    c.inject(registry);
    FakeWow64 wow64(Windows32());
    Detected detected = Detect(registry, wow64);
    EXPECT_FALSE(detected.error);
    EXPECT_EQ(detected.roots, Roots(c.roots));
    EXPECT_EQ(registry.OpenKeys(), 0u);
  }
}

TEST(HostDetectionWalk, ErrorClosesTheKeyAndSwitchesRedirectionBackOn) {
  FaultyRegistry registry;
  registry.SetText(k64, kHostKey + u"\\16.0", u"ConfigDir", u"C:\\X6\\Config");
  registry.SetText(k64, kHostKey + u"\\17.0", u"ConfigDir", u"C:\\X7\\Config");
  registry.SetText(k32, kHostKey + u"\\18.0", u"ConfigDir", u"C:\\X8\\Config");
  registry.failDataRead = true;
  FakeWow64 wow64(Windows64());
  Detected detected = Detect(registry, wow64);
  // The first data read throws; it is 16.0 in the 64-bit view, which is walked first. So nothing
  // is filled, and the 32-bit 18.0 is never reached.
  EXPECT_EQ(detected.error, u"Failed to get data for 'ConfigDir'");
  EXPECT_EQ(detected.roots, HostRoots{});
  // No key is left open, despite the throw.
  EXPECT_EQ(registry.OpenKeys(), 0u);
  ExpectRedirectionPaired(wow64);
}

TEST(HostDetectionWalk, RunsWhenRedirectionCannotBeSwitched) {
  FakeRegistry registry;
  registry.SetText(k32, kHostKey + u"\\16.0", u"ConfigDir", u"C:\\X6\\Config");
  FakeWow64::Answers answers = Windows32();
  answers.redirectionFunctions = false;
  FakeWow64 wow64(answers);
  Detected detected = Detect(registry, wow64);
  EXPECT_FALSE(detected.error);
  EXPECT_EQ(detected.roots[Position(u"X6_32")], u"C:\\X6\\Config");
  // Without the switches no call is made, yet the walk still fills the root.
  EXPECT_TRUE(wow64.Calls().empty());
}

TEST(Wow64Queries, IsWin64) {
  struct Case {
    bool process64;
    std::optional<bool> underWow64;
    std::optional<uint16_t> architecture;
    bool win64;
  };
  // IsWin64 is true for a 64-bit process, or for a process under WOW64 whose native architecture
  // is AMD64 or IA64. ARM64, x86 or a missing answer gives false.
  const Case cases[] = {
      {false, true, kProcessorArchitectureAmd64, true},
      {false, true, kProcessorArchitectureIa64, true},
      {false, true, kProcessorArchitectureArm64, false},
      {false, true, kProcessorArchitectureIntel, false},
      {false, true, std::nullopt, false},  // GetNativeSystemInfo missing
      {false, false, kProcessorArchitectureAmd64, false},
      {false, std::nullopt, kProcessorArchitectureAmd64, false},  // IsWow64Process missing
      {true, false, kProcessorArchitectureAmd64, true},  // a 64-bit build is never under WOW64
  };
  for (const Case& c : cases) {
    FakeWow64 wow64({c.process64, c.underWow64, c.architecture, true});
    EXPECT_EQ(IsWin64(wow64), c.win64) << c.process64 << " " << c.underWow64.value_or(false) << " "
                                       << c.architecture.value_or(0xFFFF);
  }
}

TEST(Wow64Queries, RedirectionIsOffForTheGuardsLifeAndBackOnWithTheStateWindowsHandedBack) {
  FakeWow64 present;
  {
    // Redirection stays off for the guard's lifetime and is switched back on when the guard is
    // destroyed at the closing brace.
    const FsRedirectionOff off(present);
    EXPECT_TRUE(present.RedirectionOff());
  }
  ExpectRedirectionPaired(present);

  // Where Windows lacks the switches, the guard does nothing and says nothing.
  FakeWow64 missing({false, false, kProcessorArchitectureIntel, false});
  { const FsRedirectionOff off(missing); }
  EXPECT_TRUE(missing.Calls().empty());
}
