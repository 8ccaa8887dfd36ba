/*
 * Drives TForm1's startup, install, uninstall and close handlers on a TestPlatform rooted in a
 * temporary folder. It uses fake registry, folders, resources, profile files and processes, and a
 * fake view that records ticks, enabled states and boxes. Machine ships a package built from
 * ShippedConfig. Tests register hosts, call FormCreate and check which edition boxes end ticked
 * and which files appear. One test logs the order in which startup turns to each service. Another
 * checks that a start which raises an error leaves every later action inert.
 */
#include "app/form1.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "app/error_box.h"
#include "platform/error.h"
#include "tests/fakes/fake_installer_view.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "tests/support/test_platform.h"
#include "tests/support/zip_builder.h"

namespace {

// Box indexes of the editions the tests name.
constexpr int kX4 = 0, kX5 = 1, kX8_32 = 6, kX8_64 = 7, k2017_64 = 9;

// The shipped configuration: every edition supported unless support says
// otherwise (nullopt: no key at all), one plug-in entry each.
Text ShippedConfig(const std::map<Text, std::optional<Text>>& support = {}, const Text& extraEntry = Text()) {
  // Each edition gets key=1 unless support gives a value, and nullopt writes no key. Each
  // edition's section then lists one source;target pair: 64\1.cpg into Plugins64 when win64Only is
  // set, 32\1.cpg into Plugins otherwise.
  Text ini = u"[配置]\r\n标题=Kavro插件安装\r\n[支持]\r\n";
  for (const Edition& edition : EditionCatalogue) {
    auto given = support.find(edition.key);
    if (given == support.end()) ini += Text(edition.key) + u"=1\r\n";
    else if (given->second) ini += Text(edition.key) + u"=" + *given->second + u"\r\n";
  }
  for (const Edition& edition : EditionCatalogue) {
    bool bits64 = edition.win64Only;
    ini += u"[" + Text(edition.key) + u"]\r\n文件1=" + (bits64 ? u"64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg" : u"32\\1.cpg;Draw\\Plugins\\Pelmo.cpg") + u"\r\n";
    // extraEntry is appended to the X8_32 section only, so a test can add a second entry there.
    if (edition.key == Text(u"X8_32")) ini += extraEntry;
  }
  return ini;
}

// A machine with a temporary folder, an application-data folder and a payload,
// and a window that has not started yet.
struct Machine {
  Machine() {
    MakeTestFolder(machine.folders.temp);
    Payload(ShippedConfig());
  }
  // Tests call this again after construction to ship a different configuration.
  void Payload(const Text& config) {
    // The shipped package's entries in its central-directory order and methods.
    machine.resources.Add(u"INSTALL", ZipBuilder()
                                               .Add("64/1.cpg", "plug-in 64")
                                               .Add("install.ini", Utf16File(config))
                                               .Add("readme.txt", "note", 0)
                                               .Add("CT.exe", "tool")
                                               .Add("32/1.cpg", "plug-in 32")
                                               .Build()
                                               .bytes);
  }
  // HostRoot is the ConfigDir text registered for a host. InstallRoot is the folder above it,
  // where the plug-in targets are resolved.
  Text HostRoot(const char16_t* name) { return root.path() + u"Corel\\" + name + u"\\Config"; }
  Text InstallRoot(const char16_t* name) { return root.path() + u"Corel\\" + name + u"\\"; }
  // The ticked editions; a ticked box is always enabled and an unticked one disabled.
  std::vector<int> Ticked() {
    std::vector<int> ticked;
    for (int edition = 0; edition < kEditionCount; ++edition) {
      // Also asserts that checked and enabled agree for every box.
      EXPECT_EQ(view.checked[edition], view.enabled[edition]) << edition;
      if (view.checked[edition]) ticked.push_back(edition);
    }
    return ticked;
  }
  bool InitialState() {
    // Initial means every box unticked yet enabled and uninstall disabled.
    for (int edition = 0; edition < kEditionCount; ++edition) {
      if (view.checked[edition] || !view.enabled[edition]) return false;
    }
    return !view.uninstallEnabled;
  }

  // Declaration order is initialisation order: root must exist before machine uses its path, and
  // machine and view before form.
  TempFolder root;
  TestPlatform machine{root.path()};
  FakeInstallerView view;
  TForm1 form{machine.platform, view};
  // Where the form unpacks the package, and where it keeps its install record and CT.exe.
  Text workDir = root.path() + u"Temp\\cpginstall\\";
  Text settingsDir = root.path() + u"AppData\\Kavro\\settings\\";
};

// Joins the gtest fixture with Machine so each test gets a fresh machine.
class StartupTest : public ::testing::Test, public Machine {};

TEST_F(StartupTest, TicksTheSupportedEditionsWhoseHostIsInstalledAndInstallsThem) {
  // Hosts are registered under 14.0 in the 64-bit view and under 18.0 in both views, giving the
  // three ticked boxes checked below.
  machine.registry.AddHost(kKeyWow64_64Key, u"14.0", HostRoot(u"X4"));
  machine.registry.AddHost(kKeyWow64_64Key, u"18.0", HostRoot(u"X8 64"));
  machine.registry.AddHost(kKeyWow64_32Key, u"18.0", HostRoot(u"X8"));
  form.FormCreate();
  EXPECT_EQ(Ticked(), (std::vector<int>{kX4, kX8_32, kX8_64}));
  EXPECT_FALSE(view.uninstallEnabled);
  // FormCreate already unpacked the package into workDir's install folder.
  EXPECT_EQ(ReadTestFile(workDir + u"install\\32\\1.cpg"), "plug-in 32");

  view.Answer({kIdOk});
  form.btn_InstallClick();
  EXPECT_EQ(ReadTestFile(InstallRoot(u"X4") + u"Draw\\Plugins\\Pelmo.cpg"), "plug-in 32");
  EXPECT_EQ(ReadTestFile(InstallRoot(u"X8") + u"Draw\\Plugins\\Pelmo.cpg"), "plug-in 32");
  EXPECT_EQ(ReadTestFile(InstallRoot(u"X8 64") + u"Draw\\Plugins64\\Pelmo.cpg"), "plug-in 64");
  // The tool goes to the settings folder, not to any host.
  EXPECT_EQ(ReadTestFile(settingsDir + u"CT.exe"), "tool");
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{InstalledBox()});

  // The next start offers the uninstall, which removes the copies.
  FakeInstallerView nextView;
  TForm1 next(machine.platform, nextView);
  next.FormCreate();
  EXPECT_TRUE(nextView.uninstallEnabled);
  nextView.Answer({kIdOk});
  next.btn_UninstallClick();
  EXPECT_FALSE(TestFileExists(InstallRoot(u"X8 64") + u"Draw\\Plugins64\\Pelmo.cpg"));
  EXPECT_EQ(nextView.boxes, std::vector<ShownBox>{UninstalledBox()});

  // Closing the first form removes its work folder, after the second form has done its work.
  form.FormClose();
  EXPECT_FALSE(TestFolderExists(workDir));
}

TEST_F(StartupTest, On32BitWindowsOnlyTheEditionsOfEitherBuildAndThe32BitOnesCanBeTicked) {
  // A 32-bit Intel machine. Every major from 14 to 20 is registered in both views, yet only the
  // boxes below can tick, and the opened log shows each registry open used the 32-bit view.
  machine.wow64 = FakeWow64({false, false, kProcessorArchitectureIntel, true});
  const char16_t* majors[] = {u"14.0", u"15.0", u"16.0", u"17.0", u"18.0", u"19.0", u"20.0"};
  for (const char16_t* major : majors) {
    machine.registry.AddHost(kKeyWow64_64Key, major, HostRoot(major));
    machine.registry.AddHost(kKeyWow64_32Key, major, HostRoot(major));
  }
  form.FormCreate();
  EXPECT_EQ(Ticked(), (std::vector<int>{0, 1, 2, 4, 6, 8, 10}));
  for (const Text& opened : machine.registry.opened) EXPECT_EQ(opened.substr(0, 3), u"32:") << ToUtf8(opened);
}

TEST_F(StartupTest, AnUnsupportedOrHostlessEditionIsUntickedAndDisabled) {
  // X8_64 set to 0 and 2017_64 with no key are unsupported even with hosts present. The 15.0 host
  // with empty ConfigDir leaves X5 disabled as well.
  Payload(ShippedConfig({{u"X8_64", u"0"}, {u"2017_64", std::nullopt}}));
  machine.registry.AddHost(kKeyWow64_64Key, u"18.0", HostRoot(u"X8 64"));
  machine.registry.AddHost(kKeyWow64_64Key, u"19.0", HostRoot(u"2017 64"));
  machine.registry.AddHost(kKeyWow64_32Key, u"15.0", Text());  // no ConfigDir text: no host
  form.FormCreate();
  EXPECT_EQ(Ticked(), std::vector<int>{});
  EXPECT_FALSE(view.enabled[kX8_64] || view.enabled[k2017_64] || view.enabled[kX5]);
}

TEST_F(StartupTest, TheUninstallButtonFollowsTheRecordedEntries) {
  // Only the last record enables uninstall, because its first section holds an entry. No file, a
  // file without that section, or the section left empty keep it disabled.
  const struct {
    const char* record;  // null: no record file
    bool enabled;
  } cases[] = {
      {nullptr, false},
      {"[版本号]\r\nID=Kavro插件V1.20\r\n", false},
      {"[已安装]\r\n[版本号]\r\nID=Kavro插件V1.20\r\n", false},
      {"[已安装]\r\nX4=C:\\Corel\\Draw\\Plugins\\Pelmo.cpg\r\n", true},
  };
  for (const auto& c : cases) {
    // Removing the record first keeps the cases from sharing a file.
    RemoveTestFile(settingsDir + u"Pelmo.ini");
    if (c.record != nullptr) WriteTestFile(settingsDir + u"Pelmo.ini", Utf16File(FromUtf8(c.record)));
    FakeInstallerView window;
    TForm1 start(machine.platform, window);
    start.FormCreate();
    EXPECT_EQ(window.uninstallEnabled, c.enabled) << (c.record ? c.record : "no record");
  }
}

// Records, in order, which service the startup sequence turns to.
class JournalProfileApi : public ProfileApi {
 public:
  // Logs each call, then forwards it to inner. A read is named package configuration when the file
  // ends in install.ini, and install record otherwise.
  JournalProfileApi(ProfileApi& inner, std::vector<std::string>& journal) : inner_(inner), journal_(journal) {}
  uint32_t GetString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                     uint32_t size, const char16_t* file) override {
    Text name(file);
    journal_.push_back(name.ends_with(u"install.ini") ? "package configuration" : "install record");
    return inner_.GetString(section, key, fallback, buffer, size, file);
  }
  bool WriteString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* file) override {
    journal_.push_back("write");
    return inner_.WriteString(section, key, value, file);
  }

 private:
  ProfileApi& inner_;
  std::vector<std::string>& journal_;
};

TEST_F(StartupTest, RunsItsStepsStrictlyInOrder) {
  machine.registry.AddHost(kKeyWow64_32Key, u"18.0", HostRoot(u"X8"));
  std::vector<std::string> journal;
  JournalProfileApi profiles(machine.profiles, journal);
  // Reports a WOW64 process and logs each query.
  struct : FakeWow64 {
    std::vector<std::string>* journal;
    std::optional<bool> IsWow64Process() override {
      journal->push_back("wow64");
      return true;
    }
  } wow64;
  wow64.journal = &journal;
  // Logs only OpenKey. Every other call goes straight to the machine's registry.
  struct : Registry {
    Registry* inner;
    std::vector<std::string>* journal;
    bool OpenKey(const Text& path, uint32_t access, RegKey* key) override {
      journal->push_back("registry");
      return inner->OpenKey(path, access, key);
    }
    bool QueryInfoKey(RegKey key, uint32_t* count, uint32_t* length) override { return inner->QueryInfoKey(key, count, length); }
    bool EnumKey(RegKey key, uint32_t index, uint32_t chars, Text* name) override { return inner->EnumKey(key, index, chars, name); }
    bool QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data, uint32_t* size) override {
      return inner->QueryValue(key, name, type, data, size);
    }
    void CloseKey(RegKey key) override { inner->CloseKey(key); }
  } registry;
  registry.inner = &machine.registry;
  registry.journal = &journal;
  struct : Resources {
    Resources* inner;
    std::vector<std::string>* journal;
    bool Rcdata(const Text& name, std::span<const uint8_t>* data) override {
      journal->push_back("payload");
      return inner->Rcdata(name, data);
    }
  } resources;
  resources.inner = &machine.resources;
  resources.journal = &journal;
  // Starts from the machine's temp and application-data folders so only the logging differs.
  struct : FakeFolders {
    std::vector<std::string>* journal;
    Text TempPath() override {
      journal->push_back("temporary folder");
      return FakeFolders::TempPath();
    }
    bool SpecialFolderPath(int csidl, Text* path) override {
      journal->push_back("application data");
      return FakeFolders::SpecialFolderPath(csidl, path);
    }
  } folders;
  folders.temp = machine.folders.temp;
  folders.appData = machine.folders.appData;
  folders.journal = &journal;

  Platform platform{registry, wow64, machine.files, folders, resources, profiles, machine.processes};
  TForm1 start(platform, view);
  start.FormCreate();
  // std::unique collapses only repeats in a row. A service used again later still appears twice,
  // as package configuration does.
  journal.erase(std::unique(journal.begin(), journal.end()), journal.end());
  EXPECT_EQ(journal, (std::vector<std::string>{"temporary folder", "payload", "application data",
                                               "package configuration", "wow64", "registry",
                                               "package configuration", "install record"}));
  // The X8 host in the 32-bit view ticks only the 32-bit X8 box.
  EXPECT_EQ(Ticked(), std::vector<int>{kX8_32});
}

// A start that fails shows its error first, then the window in its initial
// state; the actions then touch nothing the start did not make.
TEST(FailedStartTest, LeavesTheInitialStateAndActionsThatTouchNothing) {
  const struct {
    const char* step;
    std::function<void(Machine&)> arrange;
    const char16_t* error;
    // recordOpened tells whether startup got far enough to create the settings folder.
    bool recordOpened;
  } cases[] = {
      {"payload missing", [](Machine& m) { m.machine.resources = FakeResources(); }, u"Resource install not found.",
       false},
      {"host key without a number",
       [](Machine& m) { m.machine.registry.AddHost(kKeyWow64_32Key, u"abc.0", m.HostRoot(u"X")); },
       u"'abc' is not a valid integer value.", true},
      {"source named twice",
       [](Machine& m) {
         // A second X8_32 entry names the same source 32\1.cpg with another target, and startup
         // raises Duplicates not allowed.
         m.machine.registry.AddHost(kKeyWow64_32Key, u"18.0", m.HostRoot(u"X8"));
         m.Payload(ShippedConfig({}, u"文件2=32\\1.cpg;Draw\\Plugins\\Other.cpg\r\n"));
       },
       u"Duplicates not allowed.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    Machine m;
    c.arrange(m);
    // RunGuarded catches the error so the same form can be driven afterwards.
    RunGuarded(m.view, u"C:\\Downloads\\KavroSetup.exe", [&] { m.form.FormCreate(); });
    ASSERT_EQ(m.view.errorBoxes.size(), 1u);
    EXPECT_EQ(m.view.errorBoxes[0].text, c.error);
    EXPECT_EQ(m.view.errorBoxes[0].title, u"Kavrosetup");
    EXPECT_TRUE(m.InitialState());
    EXPECT_EQ(TestFolderExists(m.settingsDir), c.recordOpened);

    // Every box is still ticked and enabled as the form defines it, yet nothing is installed.
    m.machine.processes.running = {{42, u"CorelDRW.exe"}};
    m.view.Answer({kIdOk});
    m.form.btn_InstallClick();
    // The failed-start box is the only box, with no host question before it.
    EXPECT_EQ(m.view.boxes, (std::vector<ShownBox>{{u"安装程序启动失败，未安装任何文件", u"提示", kMbIconInformation}}));
    EXPECT_TRUE(m.machine.processes.terminated.empty());
    EXPECT_FALSE(m.view.uninstallEnabled);
    EXPECT_FALSE(TestFileExists(m.settingsDir + u"CT.exe"));
    EXPECT_FALSE(TestFolderExists(m.InstallRoot(u"X8") + u"Draw"));

    m.machine.processes.running.clear();
    m.form.btn_UninstallClick();
    // Uninstall after a failed start shows no further box.
    EXPECT_EQ(m.view.boxes.size(), 1u);
    if (!c.recordOpened) {
      // If the start never reached the record, uninstall must not create the application-data
      // folder either.
      EXPECT_FALSE(TestFolderExists(m.root.path() + u"AppData"));
    }

    // Close still removes the work folder that the failed start may have made.
    m.form.FormClose();
    EXPECT_FALSE(TestFolderExists(m.workDir));
  }
}

TEST_F(StartupTest, ClosingWithoutAWorkFolderDoesNothing) {
  // Close without FormCreate finds no work folder and creates none.
  form.FormClose();
  EXPECT_FALSE(TestFolderExists(workDir));
}

}  // namespace
