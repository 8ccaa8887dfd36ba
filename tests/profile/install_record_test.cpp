/*
 * Tests the install record and the ProfileFile it is built on. The fixture points FakeFolders at a
 * temporary roaming folder and opens the record with OpenInstallRecord, the machine's real file
 * system and a code page 1252 profile API. Opening makes the settings folder, and the first write
 * creates a UTF-16 profile file in it. Most tests write through one record, then check the result
 * through a second record opened afresh, through ProfileFile, or through the raw bytes. Other
 * tests check the error raised for a file that cannot be written, for a bad roaming path and for
 * links, and how ProfileFile parses sections and whole numbers.
 */
#include "package/install_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/force_folders.h"
#include "tests/fakes/fake_folders.h"
#include "tests/support/machine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

using namespace std::string_literals;

namespace {

// Section names the record uses. The expected bytes at 92 show kVersion holding the caption under
// ID. Both names are Chinese, so a file in code page 1252 cannot hold them.
const Text kInstalled = u"已安装";
const Text kVersion = u"版本号";
const Text kCaption = u"Kavro插件V1.20";
// The paths mix Cyrillic and Chinese, so neither can pass through 1252. They differ from each
// other, so a swap between editions would show.
const Text kPath64 = u"C:\\Программы\\科雷尔\\Draw\\Plugins64\\Pelmo.cpg";
const Text kPath32 = u"C:\\Программы\\科雷尔 (x86)\\Draw\\Plugins\\Pelmo.cpg";

// The message of the Error that the action raises; empty when it raises none.
Text ErrorOf(const std::function<void()>& action) {
  // Only Error is caught; any other exception escapes and fails the test.
  try {
    action();
  } catch (const Error& error) {
    return error.message;
  }
  return Text();
}

class InstallRecordTest : public ::testing::Test {
 protected:
  // The fake roaming folder is set before every open, so one fixture can open records over
  // different roaming paths.
  InstallRecord Open(const Text& appData) {
    folders_.appData = appData;
    return OpenInstallRecord(folders_, files_, MachineProfiles(1252));
  }
  InstallRecord Open() { return Open(appData_); }
  // The record's file read as a plain profile file.
  ProfileFile FileOf(const InstallRecord& record) { return ProfileFile(MachineProfiles(1252), record.FileName()); }

  TempFolder temp_;
  // temp_ is declared first because members are initialised in declaration order; its path must
  // exist before appData_ is built from it.
  const Text appData_ = temp_.path() + u"Users\\me\\AppData\\Roaming";
  // This is the real file system, so folder creation and file bytes can be checked on disk.
  FileSystem& files_ = MachineFiles();

 private:
  FakeFolders folders_;
};

TEST_F(InstallRecordTest, FreshProfileMakesTheFoldersButNoFile) {
  InstallRecord record = Open();
  // SettingsDir ends in a backslash, so FileName and CompanionToolPath are plain concatenations
  // onto it.
  EXPECT_EQ(ToUtf8(record.SettingsDir()), ToUtf8(appData_ + u"\\Kavro\\settings\\"));
  EXPECT_EQ(ToUtf8(record.FileName()), ToUtf8(record.SettingsDir() + u"Pelmo.ini"));
  EXPECT_EQ(ToUtf8(record.CompanionToolPath()), ToUtf8(record.SettingsDir() + u"CT.exe"));
  // Opening alone makes the folder; the file waits for the first write.
  EXPECT_TRUE(FolderExists(files_, record.SettingsDir()));
  EXPECT_FALSE(record.AnyInstalled());
  EXPECT_EQ(record.InstalledFile(u"X8_64"), u"");
  // Erasing from a missing record succeeds and leaves no file behind, so that
  // the first install still creates it as UTF-16.
  record.Forget(u"X8_64");
  record.ForgetAll();
  EXPECT_FALSE(ReadTestFile(record.FileName()));
}

TEST_F(InstallRecordTest, ChineseNamesAndPathsReadBackAsWritten) {
  InstallRecord record = Open();
  record.NoteInstalled(u"X8_32", kPath32);
  // The second note for X8_64 replaces this value, so only kPath64 reads back.
  record.NoteInstalled(u"X8_64", u"C:\\old\\Pelmo.cpg");
  record.NoteInstalled(u"X8_64", kPath64);
  record.NoteRelease(kCaption);
  ASSERT_TRUE(ReadTestFile(record.FileName()));
  // FF FE is the UTF-16 little-endian byte-order mark. It shows the record created the file as
  // UTF-16 rather than leaving that to the ANSI profile functions.
  EXPECT_TRUE(ReadTestFile(record.FileName())->starts_with("\xFF\xFE"));

  // The next start reads the same file afresh.
  InstallRecord next = Open();
  EXPECT_TRUE(next.AnyInstalled());
  // Editions come back in file order, and X8_32 was written first.
  EXPECT_EQ(next.InstalledEditions(), (std::vector<Text>{u"X8_32", u"X8_64"}));
  EXPECT_EQ(ToUtf8(next.InstalledFile(u"X8_64")), ToUtf8(kPath64));
  EXPECT_EQ(ToUtf8(next.InstalledFile(u"X8_32")), ToUtf8(kPath32));
  EXPECT_EQ(ToUtf8(FileOf(next).ReadString(kVersion, u"ID", u"")), ToUtf8(kCaption));

  // Uninstalling: every key, then the section; the version note stays.
  for (const Text& key : next.InstalledEditions()) next.Forget(key);
  next.ForgetAll();
  EXPECT_FALSE(next.AnyInstalled());
  EXPECT_EQ(ToUtf8(FileOf(next).ReadString(kVersion, u"ID", u"")), ToUtf8(kCaption));
  EXPECT_EQ(ReadTestFile(next.FileName()), Utf16File(u"[版本号]\r\nID=" + kCaption + u"\r\n"));
  // A second ForgetAll, once the section is already gone, must still not raise.
  next.ForgetAll();
}

// Why the record file is created as UTF-16: the profile functions create a
// missing file in the ANSI code page, which under 1252 keeps no Chinese.
TEST_F(InstallRecordTest, PlainProfileFileCreatedInTheAnsiCodePageLosesChinese) {
  // Built without files_, so the write goes straight to the profile API, which creates a missing
  // file in ANSI.
  ProfileFile plain(MachineProfiles(1252), temp_.path() + u"plain.ini");
  plain.WriteString(kInstalled, u"X8_64", kPath64);
  EXPECT_FALSE(plain.SectionExists(kInstalled));
  EXPECT_EQ(plain.ReadSection(u"???"), std::vector<Text>{u"X8_64"});
}

TEST_F(InstallRecordTest, ExistingFileKeepsItsEncoding) {
  InstallRecord record = Open();
  // Plain bytes with no byte-order mark make this an ANSI file.
  WriteTestFile(record.FileName(), "[a]\r\nk=1\r\n");
  ProfileFile file(MachineProfiles(1252), record.FileName(), files_);
  file.WriteString(u"a", u"m", u"2");
  file.EraseSection(u"missing");
  // The new line is appended in ANSI, and erasing a missing section leaves the bytes as they were.
  EXPECT_EQ(ReadTestFile(record.FileName()), "[a]\r\nk=1\r\nm=2\r\n"s);
}

TEST_F(InstallRecordTest, UnwritableRecordRaisesWithItsFullPath) {
  InstallRecord record = Open();
  // A folder standing where the file belongs (a read-only attribute does not stop root under Wine).
  MakeTestFolder(record.FileName());
  const Text expected = u"Unable to write to " + record.FileName();
  EXPECT_EQ(ToUtf8(ErrorOf([&] { record.NoteInstalled(u"X8_64", kPath64); })), ToUtf8(expected));
  EXPECT_EQ(ToUtf8(ErrorOf([&] { record.NoteRelease(kCaption); })), ToUtf8(expected));
  EXPECT_EQ(ToUtf8(ErrorOf([&] { record.ForgetAll(); })), ToUtf8(expected));
  // Forget raises nothing here, unlike the three writes above.
  EXPECT_EQ(ErrorOf([&] { record.Forget(u"X8_64"); }), u"");
}

TEST_F(InstallRecordTest, SettingsFolderThatCannotBeMadeFailsAtTheFirstWrite) {
  WriteTestFile(temp_.path() + u"blocker", "a file, not a folder");
  // The roaming path is a file, so no folder can be made under it. Open still succeeds, and the
  // failure comes at the first write.
  InstallRecord record = Open(temp_.path() + u"blocker");
  EXPECT_FALSE(FolderExists(files_, record.SettingsDir()));
  EXPECT_EQ(ToUtf8(ErrorOf([&] { record.NoteRelease(kCaption); })),
            ToUtf8(u"Unable to write to " + record.FileName()));
}

TEST_F(InstallRecordTest, ARoamingFolderThatWindowsCannotNameIsAClearErrorAtStart) {
  // An empty, a relative and a drive-only roaming path must each be refused at Open, with a
  // message naming the folder.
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
  // There is one link at each level the installer writes through: two links to folders and two
  // links to files.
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
    WriteTestFile(elsewhere.path() + u"victim.dll", "keep");
    const std::filesystem::path link = FsPath(appData + c.link);
    // Only the parent is created, so the link is the last component of the path.
    std::filesystem::create_directories(link.parent_path());
    if (c.toFile) {
      std::filesystem::create_symlink(FsPath(elsewhere.path() + u"victim.dll"), link);
    } else {
      std::filesystem::create_directory_symlink(FsPath(elsewhere.path()), link);
    }
    // Open alone must detect the link, before any write is made.
    const Text message = ErrorOf([&] { Open(appData); });
    EXPECT_NE(message.find(u"\"" + appData + c.link + u"\" is a link"), Text::npos) << ToUtf8(message);
    std::vector<std::string> names;
    // No new name may appear beside the victim, and its bytes must stay "keep".
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(elsewhere.path()))) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"victim.dll"});
    EXPECT_EQ(ReadTestFile(elsewhere.path() + u"victim.dll"), "keep");
  }
}
#endif

TEST_F(InstallRecordTest, SpecialFolderThatIsNotFoundIsEmpty) {
  // A fresh FakeFolders has no roaming folder, so the lookup yields the empty text.
  FakeFolders folders;
  EXPECT_EQ(GetSpecialFolderPath(folders, kCsidlAppData), u"");
  folders.appData = u"C:\\Users\\me\\AppData\\Roaming";
  EXPECT_EQ(GetSpecialFolderPath(folders, kCsidlAppData), folders.appData);
}

TEST_F(InstallRecordTest, ValueIsCutAt2047Characters) {
  InstallRecord record = Open();
  // This is 3000 units, well past the limit, so only the first 2047 read back.
  const Text longValue(3000, u'界');
  record.NoteInstalled(u"X8_64", longValue);
  EXPECT_EQ(record.InstalledFile(u"X8_64"), longValue.substr(0, 2047));
}

TEST_F(InstallRecordTest, SectionLineWithoutKeysCountsAsAbsent) {
  InstallRecord record = Open();
  // A section line followed directly by another section holds no keys, so nothing counts as
  // installed, while the version section with its key is still found.
  WriteTestFile(record.FileName(), Utf16File(u"[已安装]\r\n[版本号]\r\nID=x\r\n"));
  EXPECT_FALSE(record.AnyInstalled());
  EXPECT_TRUE(FileOf(record).SectionExists(kVersion));
}

TEST(ProfileFile, ReadSectionListsEveryKeyHoweverMany) {
  TempFolder temp;
  Text content = u"[s]\r\n";
  std::vector<Text> keys;
  for (int i = 0; i < 500; ++i) {
    // The numbers run from 1000 down to 501, so sorting would reorder the keys; the check requires
    // all 500 in file order.
    keys.push_back(u"键_" + FromUtf8(std::to_string(1000 - i)));
    content += keys.back() + u"=v\r\n";
  }
  WriteTestFile(temp.path() + u"many.ini", Utf16File(content));
  ProfileFile file(MachineProfiles(1252), temp.path() + u"many.ini");
  EXPECT_EQ(file.ReadSection(u"s"), keys);
}

TEST(ProfileFile, ReadBoolReadsWholeNumbers) {
  TempFolder temp;
  const Text path = temp.path() + u"flags.ini";
  // True for nonzero whole numbers: 1, -1, hex 0x10, $1F, a leading blank, and a quoted "7". False
  // for 0, "0x" with no digits, a word, a trailing "1x" and an empty value.
  WriteTestFile(path, "[f]\r\none=1\r\nminus=-1\r\nhex=0x10\r\ndollar=$1F\r\nspaced= 2\r\nzero=0\r\nbare=0x\r\n"
                   "word=yes\r\ntail=1x\r\nempty=\r\nquoted=\"7\"\r\n");
  ProfileFile file(MachineProfiles(1252), path);
  for (const char16_t* key : {u"one", u"minus", u"hex", u"dollar", u"spaced", u"quoted"}) {
    EXPECT_TRUE(file.ReadBool(u"f", key, false)) << ToUtf8(key);
  }
  for (const char16_t* key : {u"zero", u"bare", u"word", u"tail", u"empty", u"absent"}) {
    EXPECT_FALSE(file.ReadBool(u"f", key, false)) << ToUtf8(key);
  }
  EXPECT_TRUE(file.ReadBool(u"f", u"absent", true));
  EXPECT_FALSE(file.ReadBool(u"f", u"zero", true));
  // $1F is read as hexadecimal, 1F = 31; a word that is not a number gives the default.
  EXPECT_EQ(file.ReadInteger(u"f", u"dollar", 5), 31);
  EXPECT_EQ(file.ReadInteger(u"f", u"word", 5), 5);
}

}  // namespace
