#include "package/install_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/force_folders.h"
#include "tests/profile/test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

using namespace std::string_literals;

namespace {

const Text kInstalled = u"已安装";
const Text kVersion = u"版本号";
const Text kCaption = u"Kavro插件V1.20";
const Text kPath64 = u"C:\\Программы\\科雷尔\\Draw\\Plugins64\\Pelmo.cpg";
const Text kPath32 = u"C:\\Программы\\科雷尔 (x86)\\Draw\\Plugins\\Pelmo.cpg";

class NoRegistry : public Registry {
 public:
  bool OpenKey(const Text&, uint32_t, RegKey*) override { return false; }
  bool QueryInfoKey(RegKey, uint32_t*, uint32_t*) override { return false; }
  bool EnumKey(RegKey, uint32_t, uint32_t, Text*) override { return false; }
  bool QueryValue(RegKey, const Text&, uint32_t*, std::vector<uint8_t>*, uint32_t*) override { return false; }
  void CloseKey(RegKey) override {}
};

class NoWow64 : public Wow64 {
 public:
  bool ProcessIs64Bit() override { return false; }
  std::optional<bool> IsWow64Process() override { return std::nullopt; }
  std::optional<uint16_t> NativeProcessorArchitecture() override { return std::nullopt; }
  bool DisableFsRedirection(void**) override { return false; }
  bool RevertFsRedirection(void*) override { return false; }
};

class NoResources : public Resources {
 public:
  bool Rcdata(const Text&, std::span<const uint8_t>*) override { return false; }
};

class NoProcesses : public Processes {
 public:
  bool Snapshot(std::vector<ProcessEntry>*) override { return false; }
  bool InThisSession(uint32_t) override { return false; }
  std::unique_ptr<RunningProcess> Open(uint32_t) override { return nullptr; }
  void Sleep(uint32_t) override {}
};

// The roaming application-data folder of the test; an empty one is not found.
class AppDataFolders : public Folders {
 public:
  Text TempPath() override { return Text(); }
  Text LongPathName(const Text&) override { return Text(); }
  bool SpecialFolderPath(int csidl, Text* path) override {
    if (csidl != kCsidlAppData || appData.empty()) return false;
    *path = appData;
    return true;
  }
  Text appData;
};

// The message of the Error that the action raises; empty when it raises none.
Text ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.message;
  }
  return Text();
}

class InstallRecordTest : public ::testing::Test {
 protected:
  ProfileFile Open(const Text& appData) {
    folders_.appData = appData;
    Platform platform{registry_, wow64_, files_, folders_, resources_, TestProfileApi(), processes_};
    return OpenInstallRecord(platform);
  }
  ProfileFile Open() { return Open(appData_); }

  TempFolder temp_;
  const Text appData_ = temp_.path() + u"Users\\me\\AppData\\Roaming";
  FileSystem& files_ = SystemPlatform().files;

 private:
  NoRegistry registry_;
  NoWow64 wow64_;
  AppDataFolders folders_;
  NoResources resources_;
  NoProcesses processes_;
};

TEST_F(InstallRecordTest, FreshProfileMakesTheFoldersButNoFile) {
  ProfileFile record = Open();
  EXPECT_EQ(ToUtf8(SettingsDir), ToUtf8(appData_ + u"\\Kavro\\settings\\"));
  EXPECT_EQ(ToUtf8(record.FileName()), ToUtf8(SettingsDir + u"Pelmo.ini"));
  EXPECT_TRUE(FolderExists(files_, SettingsDir));
  EXPECT_FALSE(record.SectionExists(kInstalled));
  EXPECT_EQ(record.ReadString(kInstalled, u"X8_64", u""), u"");
  // Erasing from a missing record succeeds and leaves no file behind, so that
  // the first install still creates it as UTF-16.
  record.DeleteKey(kInstalled, u"X8_64");
  record.EraseSection(kInstalled);
  EXPECT_FALSE(ReadBytes(record.FileName()));
}

TEST_F(InstallRecordTest, ChineseNamesAndPathsReadBackAsWritten) {
  ProfileFile record = Open();
  record.WriteString(kInstalled, u"X8_32", kPath32);
  record.WriteString(kInstalled, u"X8_64", u"C:\\old\\Pelmo.cpg");
  record.WriteString(kInstalled, u"X8_64", kPath64);
  record.WriteString(kVersion, u"ID", kCaption);
  ASSERT_TRUE(ReadBytes(record.FileName()));
  EXPECT_TRUE(ReadBytes(record.FileName())->starts_with("\xFF\xFE"));

  // The next start reads the same file afresh.
  ProfileFile next = Open();
  EXPECT_TRUE(next.SectionExists(kInstalled));
  EXPECT_EQ(next.ReadSection(kInstalled), (std::vector<Text>{u"X8_32", u"X8_64"}));
  EXPECT_EQ(ToUtf8(next.ReadString(kInstalled, u"X8_64", u"")), ToUtf8(kPath64));
  EXPECT_EQ(ToUtf8(next.ReadString(kInstalled, u"X8_32", u"")), ToUtf8(kPath32));
  EXPECT_EQ(ToUtf8(next.ReadString(kVersion, u"ID", u"")), ToUtf8(kCaption));

  // Uninstalling: every key, then the section; the version note stays.
  for (const Text& key : next.ReadSection(kInstalled)) next.DeleteKey(kInstalled, key);
  next.EraseSection(kInstalled);
  EXPECT_FALSE(next.SectionExists(kInstalled));
  EXPECT_EQ(ToUtf8(next.ReadString(kVersion, u"ID", u"")), ToUtf8(kCaption));
  EXPECT_EQ(ReadBytes(next.FileName()), Utf16File(u"[版本号]\r\nID=" + kCaption + u"\r\n"));
  next.EraseSection(kInstalled);
}

// Why the record file is created as UTF-16: the profile functions create a
// missing file in the ANSI code page, which under 1252 keeps no Chinese.
TEST_F(InstallRecordTest, PlainProfileFileCreatedInTheAnsiCodePageLosesChinese) {
  ProfileFile plain(TestProfileApi(), temp_.path() + u"plain.ini");
  plain.WriteString(kInstalled, u"X8_64", kPath64);
  EXPECT_FALSE(plain.SectionExists(kInstalled));
  EXPECT_EQ(plain.ReadSection(u"???"), std::vector<Text>{u"X8_64"});
}

TEST_F(InstallRecordTest, ExistingFileKeepsItsEncoding) {
  ProfileFile record = Open();
  WriteBytes(record.FileName(), "[a]\r\nk=1\r\n");
  record.WriteString(u"a", u"m", u"2");
  record.EraseSection(u"missing");
  EXPECT_EQ(ReadBytes(record.FileName()), "[a]\r\nk=1\r\nm=2\r\n"s);
}

TEST_F(InstallRecordTest, UnwritableRecordRaisesWithItsFullPath) {
  ProfileFile record = Open();
  // A folder standing where the file belongs (a read-only attribute does not stop root under Wine).
  CreateFolders(record.FileName());
  const Text expected = u"Unable to write to " + record.FileName();
  EXPECT_EQ(ToUtf8(ErrorOf([&] { record.WriteString(kInstalled, u"X8_64", kPath64); })), ToUtf8(expected));
  EXPECT_EQ(ToUtf8(ErrorOf([&] { record.EraseSection(kInstalled); })), ToUtf8(expected));
  EXPECT_EQ(ErrorOf([&] { record.DeleteKey(kInstalled, u"X8_64"); }), u"");
}

TEST_F(InstallRecordTest, SettingsFolderThatCannotBeMadeFailsAtTheFirstWrite) {
  WriteBytes(temp_.path() + u"blocker", "a file, not a folder");
  ProfileFile record = Open(temp_.path() + u"blocker");
  EXPECT_FALSE(FolderExists(files_, SettingsDir));
  EXPECT_EQ(ToUtf8(ErrorOf([&] { record.WriteString(kVersion, u"ID", kCaption); })),
            ToUtf8(u"Unable to write to " + record.FileName()));
}

TEST_F(InstallRecordTest, ARoamingFolderThatWindowsCannotNameIsAClearErrorAtStart) {
  for (const Text& appData : {Text(), Text(u"Roaming"), Text(u"C:")}) {
    const Text message = ErrorOf([&] { Open(appData); });
    EXPECT_NE(message.find(u"roaming application-data folder"), Text::npos) << ToUtf8(appData);
  }
}

#ifndef _WIN32
// Links that a program of the user plants under the roaming folder, where the
// elevated installer makes its folders and writes the record and the tool.
// Wine cannot make links, so this runs natively.
TEST_F(InstallRecordTest, LinksUnderTheRoamingFolderAreRefusedAndNothingIsWrittenThroughThem) {
  struct Case {
    const char* what;
    Text link;     // under the roaming folder
    bool toFile;   // a link to the victim file rather than to its folder
  };
  const Case cases[] = {
      {"Kavro", u"\\Kavro", false},
      {"settings", u"\\Kavro\\settings", false},
      {"the record", u"\\Kavro\\settings\\Pelmo.ini", true},
      {"the companion tool", u"\\Kavro\\settings\\CT.exe", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder roaming;
    TempFolder elsewhere;
    const Text appData = roaming.path() + u"Roaming";
    WriteBytes(elsewhere.path() + u"victim.dll", "keep");
    const std::filesystem::path link = NativePath(appData + c.link);
    std::filesystem::create_directories(link.parent_path());
    if (c.toFile) {
      std::filesystem::create_symlink(NativePath(elsewhere.path() + u"victim.dll"), link);
    } else {
      std::filesystem::create_directory_symlink(NativePath(elsewhere.path()), link);
    }
    const Text message = ErrorOf([&] { Open(appData); });
    EXPECT_NE(message.find(u"\"" + appData + c.link + u"\" is a link"), Text::npos) << ToUtf8(message);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(elsewhere.path()))) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"victim.dll"});
    EXPECT_EQ(ReadBytes(elsewhere.path() + u"victim.dll"), "keep");
  }
}
#endif

TEST_F(InstallRecordTest, SpecialFolderThatIsNotFoundIsEmpty) {
  AppDataFolders folders;
  EXPECT_EQ(GetSpecialFolderPath(folders, kCsidlAppData), u"");
  folders.appData = u"C:\\Users\\me\\AppData\\Roaming";
  EXPECT_EQ(GetSpecialFolderPath(folders, kCsidlAppData), folders.appData);
}

TEST_F(InstallRecordTest, ValueIsCutAt2047Characters) {
  ProfileFile record = Open();
  const Text longValue(3000, u'界');
  record.WriteString(kInstalled, u"X8_64", longValue);
  EXPECT_EQ(record.ReadString(kInstalled, u"X8_64", u""), longValue.substr(0, 2047));
}

TEST_F(InstallRecordTest, SectionLineWithoutKeysCountsAsAbsent) {
  ProfileFile record = Open();
  WriteBytes(record.FileName(), Utf16File(u"[已安装]\r\n[版本号]\r\nID=x\r\n"));
  EXPECT_FALSE(record.SectionExists(kInstalled));
  EXPECT_TRUE(record.SectionExists(kVersion));
}

TEST(ProfileFile, ReadSectionListsEveryKeyHoweverMany) {
  TempFolder temp;
  Text content = u"[s]\r\n";
  std::vector<Text> keys;
  for (int i = 0; i < 500; ++i) {
    keys.push_back(u"键_" + FromUtf8(std::to_string(1000 - i)));
    content += keys.back() + u"=v\r\n";
  }
  WriteBytes(temp.path() + u"many.ini", Utf16File(content));
  ProfileFile file(TestProfileApi(), temp.path() + u"many.ini");
  EXPECT_EQ(file.ReadSection(u"s"), keys);
}

TEST(ProfileFile, ReadBoolReadsWholeNumbers) {
  TempFolder temp;
  const Text path = temp.path() + u"flags.ini";
  WriteBytes(path, "[f]\r\none=1\r\nminus=-1\r\nhex=0x10\r\ndollar=$1F\r\nspaced= 2\r\nzero=0\r\nbare=0x\r\n"
                   "word=yes\r\ntail=1x\r\nempty=\r\nquoted=\"7\"\r\n");
  ProfileFile file(TestProfileApi(), path);
  for (const char16_t* key : {u"one", u"minus", u"hex", u"dollar", u"spaced", u"quoted"}) {
    EXPECT_TRUE(file.ReadBool(u"f", key, false)) << ToUtf8(key);
  }
  for (const char16_t* key : {u"zero", u"bare", u"word", u"tail", u"empty", u"absent"}) {
    EXPECT_FALSE(file.ReadBool(u"f", key, false)) << ToUtf8(key);
  }
  EXPECT_TRUE(file.ReadBool(u"f", u"absent", true));
  EXPECT_FALSE(file.ReadBool(u"f", u"zero", true));
  EXPECT_EQ(file.ReadInteger(u"f", u"dollar", 5), 31);
  EXPECT_EQ(file.ReadInteger(u"f", u"word", 5), 5);
}

}  // namespace
