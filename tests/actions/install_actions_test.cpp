/*
 * Tests the install and uninstall actions against a TestPlatform rooted in a temporary folder, a
 * fake view that records shown boxes and plays back queued answers, and a real install record.
 * Each test sets plans and ticks, runs RunInstall or RunUninstall through an ActionContext, then
 * checks the files on disk, the record's keys, the noted release, the uninstall button and the
 * boxes. A parameterised suite builds hostile file-system ground. Each case first shows the harm a
 * plain path-based step does there, then shows that the action on the same ground leaves the
 * victim file alone and names the path in its error box.
 */
#include "actions/install_actions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/error.h"
#include "tests/fakes/forwarding_file_system.h"
#include "tests/support/attack_files.h"
#include "tests/fakes/fake_installer_view.h"
#include "tests/support/temp_folder.h"
#include "tests/support/machine.h"
#include "tests/support/test_files.h"
#include "tests/support/test_platform.h"
#include "tests/support/zip_builder.h"

namespace {

// Indices into EditionCatalogue for the editions used by name here; the indices from 3 to 5 are
// not named.
constexpr int kX4 = 0, kX5 = 1, kX6_32 = 2, kX8_32 = 6, kX8_64 = 7, k2017_32 = 8, k2017_64 = 9;

// A file system that refuses to delete one file, as Windows does for a file in use.
class FileInUse : public ForwardingFileSystem {
 public:
  FileInUse(FileSystem& inner, Text path) : ForwardingFileSystem(inner), path_(std::move(path)) {}
  // Every other path goes to the wrapped file system; the chosen one is reported as not removed
  // and stays on disk.
  bool RemoveFile(const Text& path) override { return path != path_ && inner().RemoveFile(path); }
  // Windows refuses the right to delete a file that another program holds without sharing it.
  std::unique_ptr<HeldEntry> Hold(const Text& path, bool forDeleting, Text* message) override {
    // Only a hold for deleting is refused; the same file can still be held to look at it.
    if (forDeleting && path == path_) {
      *message = u"The process cannot access the file because it is being used by another process.";
      return nullptr;
    }
    return inner().Hold(path, forDeleting, message);
  }

 private:
  Text path_;
};

// An unpacked package, a settings folder and hosts under one temporary folder,
// with the state the window would hold after a successful start.
class ActionsTest : public ::testing::Test {
  // Public, so that the attack table can set the ground.
 public:
  // Lays out the unpacked package with a 32-bit and a 64-bit plug-in and the tool, and an empty
  // settings folder. The same three files are stored as a zip in the fake resources under INSTALL.
  ActionsTest() {
    WriteTestFile(packageDir + u"32\\1.cpg", "plug-in 32");
    WriteTestFile(packageDir + u"64\\1.cpg", "plug-in 64");
    WriteTestFile(packageDir + u"CT.exe", "tool");
    MakeTestFolder(settingsDir);
    // The same package, as the installer carries it inside itself.
    ZipImage payload =
        ZipBuilder().Add("32/1.cpg", "plug-in 32").Add("64/1.cpg", "plug-in 64").Add("CT.exe", "tool").Build();
    machine.resources.Add(u"INSTALL", payload.bytes);
    // Each host is installed: its folder is there, its ConfigDir found in the registry.
    for (int edition = 0; edition < kEditionCount; ++edition) {
      // Each host gets a Config folder and hostRoots points at it, so every edition counts as
      // found at this start.
      MakeTestFolder(Host(edition) + u"Config");
      hostRoots[edition] = Host(edition) + u"Config";
    }
  }

  // Passing false gives the context of a window whose start failed. The record goes by pointer so
  // that a test can pass none.
  ActionContext Context(bool started = true) {
    return ActionContext{machine.platform, view, workArea, &record, plans, hostRoots, started};
  }
  // A host folder is named after its catalogue key: for the key X4 it is root\HostX4\.
  Text Host(int edition) { return root.path() + u"Host" + EditionCatalogue[edition].key + u"\\"; }
  // The shipped entry of a 32-bit or 64-bit edition, to be ticked.
  void Offer(int edition, bool bits64 = false) {
    // Replaces any earlier plan of the edition with one entry. The entry copies the 32-bit package
    // file into Draw\Plugins, or the 64-bit one into Draw\Plugins64.
    plans[edition] = InstallPlan{{packageDir + (bits64 ? u"64\\1.cpg" : u"32\\1.cpg"),
                                  Host(edition) + (bits64 ? u"Draw\\Plugins64\\Pelmo.cpg" : u"Draw\\Plugins\\Pelmo.cpg")}};
    view.Tick(edition);
  }
  // The path the record lists under the edition's key.
  Text Recorded(int edition) { return record.InstalledFile(EditionCatalogue[edition].key); }
  // The one box shown, when it is an error box titled as every box is.
  Text ErrorBoxText() {
    // Anything but exactly one OK error box fails the test and gives empty text, so that the later
    // searches in it fail as well.
    if (view.boxes.size() != 1 || view.boxes[0].title != u"提示" || view.boxes[0].style != (kMbOk | kMbIconError)) {
      ADD_FAILURE() << "not one error box";
      return Text();
    }
    return view.boxes[0].text;
  }
  // The release ID noted in the record's profile file; empty when none is noted.
  Text Release() { return ProfileFile(machine.profiles, record.FileName()).ReadString(u"版本号", u"ID", Text()); }

  TempFolder root;
  TestPlatform machine{root.path()};
  FakeInstallerView view;
  Text workDir = root.path() + u"Temp\\cpginstall\\";
  WorkArea workArea{workDir};
  Text packageDir = workArea.PackageDir();
  Text settingsDir = root.path() + u"AppData\\Kavro\\settings\\";
  // Members start in declaration order, so machine and settingsDir, which the record needs, are
  // declared before it.
  InstallRecord record{machine.profiles, machine.files, settingsDir};
  InstallPlans plans;
  HostRoots hostRoots;  // each edition's host under Host(edition)
};

TEST_F(ActionsTest, InstallWithNothingTickedPlacesTheToolAndNotesTheRelease) {
  // The single OK answers the completion box.
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_TRUE(view.uninstallEnabled);
  EXPECT_EQ(ReadTestFile(settingsDir + u"CT.exe"), "tool");
  // The release is noted even though no edition is ticked.
  EXPECT_EQ(Release(), u"Kavro插件V1.20");
  EXPECT_TRUE(record.InstalledEditions().empty());
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{InstalledBox()});
}

TEST_F(ActionsTest, InstallCopiesEachTickedEditionAndRecordsItsDestination) {
  Offer(kX4);
  Offer(kX8_64, true);
  // This edition has a plan but no tick, so it is skipped and its Draw folder never appears.
  plans[kX5] = InstallPlan{{packageDir + u"32\\1.cpg", Host(kX5) + u"Draw\\Plugins\\Pelmo.cpg"}};  // offered, not ticked
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_EQ(ReadTestFile(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"), "plug-in 32");
  EXPECT_EQ(ReadTestFile(Host(kX8_64) + u"Draw\\Plugins64\\Pelmo.cpg"), "plug-in 64");
  EXPECT_FALSE(TestFolderExists(Host(kX5) + u"Draw"));
  // Only ticked editions whose copy succeeded get a key.
  EXPECT_EQ(record.InstalledEditions(), (std::vector<Text>{u"X4", u"X8_64"}));
  EXPECT_EQ(Recorded(kX8_64), Host(kX8_64) + u"Draw\\Plugins64\\Pelmo.cpg");
}

// Each way an entry can fail, beside an edition that installs: the failure is
// named with its reason instead of the completion message, the rest goes on.
TEST_F(ActionsTest, EveryFailedEntryIsNamedWithItsReasonAndTheRestIsInstalled) {
  // A file named Draw blocks every folder below it for kX6_32.
  WriteTestFile(Host(kX6_32) + u"Draw", "a file where a folder must go");
  // Copying onto a folder fails, so kX8_32's entry is refused.
  MakeTestFolder(Host(kX8_32) + u"Draw\\Plugins\\Pelmo.cpg");  // a folder where the file must go
  const struct {
    const char* what;
    int edition;
    Text source;
    Text destination;
  } cases[] = {
      {"missing package file", kX5, packageDir + u"32\\missing.cpg", Host(kX5) + u"Draw\\Plugins\\Pelmo.cpg"},
      {"package folder as source", kX5, packageDir + u"32", Host(kX5) + u"Draw\\Plugins\\Folder.cpg"},
      {"folder cannot be made", kX6_32, packageDir + u"32\\1.cpg", Host(kX6_32) + u"Draw\\Plugins\\Pelmo.cpg"},
      {"folder entry cannot be made", kX6_32, packageDir, Host(kX6_32) + u"Draw\\Data\\"},
      {"copy refused", kX8_32, packageDir + u"32\\1.cpg", Host(kX8_32) + u"Draw\\Plugins\\Pelmo.cpg"},
  };
  for (const auto& c : cases) {
    // Several cases share kX5 or kX6_32, so an edition's plan is made once and each case adds an
    // entry to it.
    if (!plans[c.edition]) plans[c.edition].emplace();
    plans[c.edition]->emplace(c.source, c.destination);
    view.Tick(c.edition);
  }
  Offer(kX4);
  view.Answer({kIdOk});
  RunInstall(Context());

  Text shown = ErrorBoxText();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each failed destination must appear followed at once by a line break.
    size_t at = shown.find(c.destination + u"\n");
    ASSERT_NE(at, Text::npos) << ToUtf8(shown);
    // The reason follows on the next line, in the system's words or ours.
    size_t reason = at + c.destination.size() + 1;
    // The reason line runs from just after that break to the next one.
    Text line = shown.substr(reason, shown.find(u'\n', reason) - reason);
    // find_first_not_of gives npos for an empty or all-space line, and npos is never below the
    // size, so such a line fails the check.
    EXPECT_LT(line.find_first_not_of(u' '), line.size()) << "no reason given";
  }
  // A missing source is named besides its destination.
  EXPECT_NE(shown.find(packageDir + u"32\\missing.cpg"), Text::npos) << "the missing file is not named";
  EXPECT_NE(shown.find(u"其余文件已安装"), Text::npos);
  // The successful kX4 plan must appear nowhere in the box.
  EXPECT_EQ(shown.find(Host(kX4)), Text::npos) << "an installed edition is listed as failed";
  // What was copied is recorded; nothing is recorded for what failed.
  EXPECT_EQ(ReadTestFile(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"), "plug-in 32");
  // Only kX4 copied; the editions whose entries failed get no key.
  EXPECT_EQ(record.InstalledEditions(), std::vector<Text>{u"X4"});
  EXPECT_EQ(Release(), u"Kavro插件V1.20");
  EXPECT_TRUE(view.uninstallEnabled);
  EXPECT_EQ(ReadTestFile(settingsDir + u"CT.exe"), "tool");
}

TEST_F(ActionsTest, AHostRegisteredBeforeItsFolderWasMadeGetsItMade) {
  // The host's whole tree, Config included, is gone while hostRoots still names it.
  std::filesystem::remove_all(FsPath(Host(kX4)));
  Offer(kX4);
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_EQ(ReadTestFile(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"), "plug-in 32");
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{InstalledBox()});
}

TEST_F(ActionsTest, AFailedEditionDoesNotStopTheEditionsAfterIt) {
  // kX4 fails first in catalogue order, yet kX8_64 after it is still copied and recorded.
  WriteTestFile(Host(kX4) + u"Draw", "a file where a folder must go");
  Offer(kX4);
  Offer(kX8_64, true);
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_NE(ErrorBoxText().find(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"), Text::npos);
  EXPECT_EQ(ReadTestFile(Host(kX8_64) + u"Draw\\Plugins64\\Pelmo.cpg"), "plug-in 64");
  EXPECT_EQ(record.InstalledEditions(), std::vector<Text>{u"X8_64"});
}

TEST_F(ActionsTest, CopyPackageFileGivesTheSystemsReason) {
  Text reason;
  WriteTestFile(root.path() + u"Blocked", "a file where a folder must go");
  // Blocked is a file, so the folder Blocked\x cannot be made.
  EXPECT_FALSE(CopyPackageFile(machine.files, packageDir + u"32\\1.cpg", root.path() + u"Blocked\\x\\y.cpg", &reason));
  EXPECT_FALSE(reason.empty());
  reason.clear();
  MakeTestFolder(root.path() + u"Taken.cpg");
  // A folder at the destination makes the copy fail, and the folder is left in place.
  EXPECT_FALSE(CopyPackageFile(machine.files, packageDir + u"32\\1.cpg", root.path() + u"Taken.cpg", &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_TRUE(TestFolderExists(root.path() + u"Taken.cpg"));
}

TEST_F(ActionsTest, AnExistingDestinationIsOverwrittenAndRecorded) {
  // An earlier release at the destination is replaced, and its path recorded as if new.
  WriteTestFile(Host(kX6_32) + u"Draw\\Plugins\\Pelmo.cpg", "older release");
  Offer(kX6_32);
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_EQ(ReadTestFile(Host(kX6_32) + u"Draw\\Plugins\\Pelmo.cpg"), "plug-in 32");
  EXPECT_EQ(Recorded(kX6_32), Host(kX6_32) + u"Draw\\Plugins\\Pelmo.cpg");
}

TEST_F(ActionsTest, ACompanionToolAlreadyThereIsKept) {
  // The tool is copied only where no file of that name exists.
  WriteTestFile(settingsDir + u"CT.exe", "the user's tool");
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_EQ(ReadTestFile(settingsDir + u"CT.exe"), "the user's tool");
}

TEST_F(ActionsTest, AFolderEntryMakesTheFolderWithItsParentsAndRecordsNothing) {
  WriteTestFile(Host(kX5) + u"Keep\\old.txt", "old");
  // A destination that ends in a separator is a folder entry: the folder and its parents are made,
  // and nothing is recorded.
  plans[kX4] = InstallPlan{{packageDir, Host(kX4) + u"Draw\\Plugins\\Kavro\\Data\\"}};
  // Making a folder that already exists leaves its contents untouched.
  plans[kX5] = InstallPlan{{packageDir, Host(kX5) + u"Keep\\"}};
  view.Tick(kX4);
  view.Tick(kX5);
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_TRUE(TestFolderExists(Host(kX4) + u"Draw\\Plugins\\Kavro\\Data"));
  EXPECT_EQ(ReadTestFile(Host(kX5) + u"Keep\\old.txt"), "old");
  EXPECT_TRUE(record.InstalledEditions().empty());
}

TEST_F(ActionsTest, EditionsAreInstalledInCatalogueOrder) {
  // Both editions of a pair write one file: what stays is the later edition's.
  for (auto [first, second] : {std::pair{kX8_32, kX8_64}, std::pair{k2017_32, k2017_64}}) {
    MakeTestFolder(root.path() + u"Shared\\Config");
    // Both editions of the pair share one root, so both entries write the same destination.
    hostRoots[first] = hostRoots[second] = root.path() + u"Shared\\Config";
    Text shared = root.path() + u"Shared\\Pelmo.cpg";
    plans[second] = InstallPlan{{packageDir + u"64\\1.cpg", shared}};
    plans[first] = InstallPlan{{packageDir + u"32\\1.cpg", shared}};
    view.Tick(second);
    view.Tick(first);
    view.Answer({kIdOk});
    RunInstall(Context());
    EXPECT_EQ(ReadTestFile(shared), "plug-in 64") << ToUtf8(EditionCatalogue[first].key);
    // Unticking both restores the ground for the next pair.
    view.Tick(first, false);
    view.Tick(second, false);
  }
}

TEST_F(ActionsTest, ATooLongDestinationStopsTheInstallAfterTheEditionsBeforeIt) {
  Offer(kX4);
  Text deep = Host(kX5);
  while (deep.size() < 250) deep += u"abcdefghi\\";
  plans[kX5] = InstallPlan{{packageDir + u"32\\1.cpg", deep + Text(260 - deep.size(), u'p')}};
  view.Tick(kX5);
  // kX6_32 comes after kX5 in the catalogue, so it is never reached.
  Offer(kX6_32);
  try {
    RunInstall(Context());
    FAIL() << "no error";
  } catch (const Error& error) {
    // The error leaves RunInstall as an exception instead of becoming a box.
    EXPECT_EQ(error.message, u"The specified path is too long");
  }
  // kX4 was copied before the error, so its key stays and the button is on, but the release is not
  // noted.
  EXPECT_TRUE(view.uninstallEnabled);
  EXPECT_EQ(Recorded(kX4), Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg");
  EXPECT_FALSE(TestFolderExists(Host(kX5) + u"Draw"));
  EXPECT_FALSE(TestFolderExists(Host(kX6_32) + u"Draw"));
  EXPECT_EQ(Release(), u"");
  EXPECT_TRUE(view.boxes.empty());
}

TEST_F(ActionsTest, CopyPackageFileRefusesDestinationsThatCannotBePaths) {
  Text source = packageDir + u"32\\1.cpg";
  Text folder = root.path() + u"Dest\\";
  // Pads the name so that the destination is exactly 259 characters, the longest accepted; one
  // more character is refused.
  Text long259 = folder + Text(259 - folder.size(), u'a');
  const struct {
    Text destination;
    const char16_t* error;  // null: copied
  } cases[] = {
      {long259, nullptr},
      {long259 + u"b", u"The specified path is too long"},
      {folder + u"a|b.cpg", u"Invalid characters in file name"},
      {folder + u"a<b.cpg", u"Invalid characters in file name"},
      {folder + u"a>b.cpg", u"Invalid characters in file name"},
      {folder + u"a\"b.cpg", u"Invalid characters in file name"},
      {folder + u"a\tb.cpg", u"Invalid characters in file name"},
      {u"   ", u"Invalid characters in file name"},
      {u"", u"Invalid characters in file name"},
      {u"Pelmo.cpg", u"Unable to create directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.destination));
    if (c.error == nullptr) {
      Text reason;
      EXPECT_TRUE(CopyPackageFile(machine.files, source, c.destination, &reason)) << ToUtf8(reason);
      EXPECT_EQ(ReadTestFile(c.destination), "plug-in 32");
      continue;
    }
    // A refused destination throws rather than returning false with a reason.
    try {
      Text reason;
      CopyPackageFile(machine.files, source, c.destination, &reason);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.message, c.error);
    }
    // Without a source nothing is examined.
    Text reason;
    // The result is false without a throw, even for the destinations that threw above.
    EXPECT_FALSE(CopyPackageFile(machine.files, packageDir + u"none.cpg", c.destination, &reason));
  }
}

TEST_F(ActionsTest, InstallRefusedAtTheGuardChangesNothing) {
  // A process bearing the host's name is running, so the guard asks first, and the queued cancel
  // stops the install.
  machine.processes.running = {{42, u"CorelDRW.exe"}};
  Offer(kX4);
  view.Answer({kIdCancel});
  RunInstall(Context());
  EXPECT_FALSE(view.uninstallEnabled);
  EXPECT_FALSE(TestFileExists(settingsDir + u"CT.exe"));
  EXPECT_FALSE(TestFileExists(settingsDir + u"Pelmo.ini"));
  EXPECT_FALSE(TestFolderExists(Host(kX4) + u"Draw"));
  // The question is the only box; no completion or error box follows.
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{HostQuestionBox()});
}

TEST_F(ActionsTest, InstallAfterAFailedStartRefusesBeforeTheGuard) {
  machine.processes.running = {{42, u"CorelDRW.exe"}};
  Offer(kX4);
  view.Answer({kIdOk});
  // With a failed start the information box comes before any process check, so nothing is
  // terminated and nothing is copied.
  RunInstall(Context(false));
  EXPECT_EQ(view.boxes, (std::vector<ShownBox>{{u"安装程序启动失败，未安装任何文件", u"提示", kMbIconInformation}}));
  EXPECT_TRUE(machine.processes.terminated.empty());
  EXPECT_FALSE(view.uninstallEnabled);
  EXPECT_FALSE(TestFileExists(settingsDir + u"CT.exe"));
  EXPECT_FALSE(TestFolderExists(Host(kX4) + u"Draw"));
}

TEST_F(ActionsTest, ARecordThatCannotBeWrittenStopsTheInstall) {
  // A folder with the record file's name makes writing the record fail.
  MakeTestFolder(settingsDir + u"Pelmo.ini");  // a folder where the file should be
  Offer(kX4);
  try {
    RunInstall(Context());
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.message, u"Unable to write to " + settingsDir + u"Pelmo.ini");
  }
  // The copy was made before the record write failed; no box is shown, since the error is thrown.
  EXPECT_TRUE(TestFileExists(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"));
  EXPECT_TRUE(view.boxes.empty());
}

TEST_F(ActionsTest, UninstallDeletesEveryListedFileAndKeepsTheRest) {
  Offer(kX4);
  Offer(kX8_64, true);
  // A folder entry is made but never recorded, so the uninstall leaves it.
  plans[kX5] = InstallPlan{{packageDir, Host(kX5) + u"Made\\"}};
  view.Tick(kX5);
  // One OK for the install's box, one for the uninstall's.
  view.Answer({kIdOk, kIdOk});
  RunInstall(Context());
  RunUninstall(Context());
  EXPECT_FALSE(TestFileExists(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"));
  EXPECT_FALSE(TestFileExists(Host(kX8_64) + u"Draw\\Plugins64\\Pelmo.cpg"));
  // Uninstall deletes the listed files only; the folders made for them stay.
  EXPECT_TRUE(TestFolderExists(Host(kX4) + u"Draw\\Plugins"));
  EXPECT_TRUE(TestFolderExists(Host(kX5) + u"Made"));
  EXPECT_TRUE(TestFileExists(settingsDir + u"CT.exe"));
  EXPECT_TRUE(record.InstalledEditions().empty());
  // The noted release outlives the uninstall.
  EXPECT_EQ(Release(), u"Kavro插件V1.20");
  EXPECT_FALSE(view.uninstallEnabled);
  EXPECT_EQ(view.boxes, (std::vector<ShownBox>{InstalledBox(), UninstalledBox()}));

  // A new install works as on a first run.
  view.boxes.clear();
  view.Answer({kIdOk});
  RunInstall(Context());
  EXPECT_EQ(ReadTestFile(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"), "plug-in 32");
  EXPECT_EQ(record.InstalledEditions(), (std::vector<Text>{u"X4", u"X8_64"}));
  EXPECT_TRUE(view.uninstallEnabled);
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{InstalledBox()});
}

TEST_F(ActionsTest, UninstallWithNothingListedTouchesNothingAndSaysNothing) {
  // A release is noted, but no key is listed.
  record.NoteRelease(u"Kavro插件V1.20");
  WriteTestFile(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg", "not ours to delete");
  view.uninstallEnabled = true;
  RunUninstall(Context());
  // A file at a planned destination that the record does not list is left alone.
  EXPECT_TRUE(TestFileExists(Host(kX4) + u"Draw\\Plugins\\Pelmo.cpg"));
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_FALSE(view.uninstallEnabled);
  EXPECT_EQ(Release(), u"Kavro插件V1.20");
}

TEST_F(ActionsTest, WithEveryFileGoneTheNoticeFollowsTheLastListedKeyOnly) {
  Text first = Host(kX4) + u"a.cpg";
  Text last = Host(kX5) + u"b.cpg";
  // Runs twice with a fresh view each time, on one record that must be empty after each run.
  for (bool lastRemovedByHand : {true, false}) {
    FakeInstallerView window;
    window.uninstallEnabled = true;
    WriteTestFile(first, "a");
    WriteTestFile(last, "b");
    record.NoteInstalled(u"X4", first);
    record.NoteInstalled(u"X5", last);
    // When the last listed file is already gone, no box is shown even though the first file is
    // deleted: the box follows the last key alone.
    if (lastRemovedByHand) RemoveTestFile(last);
    // An answer is queued only for the run that shows a box.
    if (!lastRemovedByHand) window.Answer({kIdOk});
    RunUninstall(ActionContext{machine.platform, window, workArea, &record, plans, hostRoots, true});
    EXPECT_FALSE(TestFileExists(first));
    EXPECT_FALSE(TestFileExists(last));
    EXPECT_FALSE(record.AnyInstalled());
    EXPECT_FALSE(window.uninstallEnabled);
    EXPECT_EQ(window.boxes, lastRemovedByHand ? std::vector<ShownBox>{} : std::vector<ShownBox>{UninstalledBox()});
  }
}

// A file held open (the host, a virus scanner) stays listed until it is gone.
TEST_F(ActionsTest, AFileThatCannotBeDeletedKeepsItsKeyUntilASecondUninstall) {
  Text held = Host(kX4) + u"a.cpg";
  Text freed = Host(kX5) + u"b.cpg";
  Text missing = Host(kX6_32) + u"c.cpg";
  WriteTestFile(held, "a");
  WriteTestFile(freed, "b");
  record.NoteInstalled(u"X4", held);
  record.NoteInstalled(u"X5", freed);
  record.NoteInstalled(u"X6_32", missing);
  view.uninstallEnabled = true;
  // Only the file system is swapped; every other service stays the test machine's.
  FileInUse files(machine.files, held);
  Platform withFiles{machine.registry, machine.wow64,     files,           machine.folders,
                     machine.resources, machine.profiles, machine.processes};
  view.Answer({kIdOk});
  RunUninstall(ActionContext{withFiles, view, workArea, &record, plans, hostRoots, true});
  EXPECT_TRUE(TestFileExists(held));
  EXPECT_FALSE(TestFileExists(freed));
  // The keys of the deleted file and of the file already missing are dropped; only the held file's
  // key stays.
  EXPECT_EQ(record.InstalledEditions(), std::vector<Text>{u"X4"});
  EXPECT_EQ(Recorded(kX4), held);
  // The button stays on while a key remains.
  EXPECT_TRUE(view.uninstallEnabled);
  Text shown = ErrorBoxText();
  EXPECT_NE(shown.find(held), Text::npos) << ToUtf8(shown);
  EXPECT_EQ(shown.find(freed), Text::npos);
  // Neither the deleted file nor the one already missing is reported as a failure.
  EXPECT_EQ(shown.find(missing), Text::npos);

  // Once the file is free, the next uninstall finishes the job.
  view.boxes.clear();
  view.Answer({kIdOk});
  // Context() uses machine.platform, whose file system lets the delete go through.
  RunUninstall(Context());
  EXPECT_FALSE(TestFileExists(held));
  EXPECT_FALSE(record.AnyInstalled());
  EXPECT_FALSE(view.uninstallEnabled);
  EXPECT_EQ(view.boxes, std::vector<ShownBox>{UninstalledBox()});
}

TEST_F(ActionsTest, UninstallRefusedAtTheGuardChangesNothing) {
  WriteTestFile(Host(kX4) + u"a.cpg", "a");
  record.NoteInstalled(u"X4", Host(kX4) + u"a.cpg");
  view.uninstallEnabled = true;
  machine.processes.running = {{42, u"CorelDRW.exe"}};
  view.Answer({kIdCancel});
  RunUninstall(Context());
  EXPECT_TRUE(TestFileExists(Host(kX4) + u"a.cpg"));
  EXPECT_EQ(record.InstalledEditions(), std::vector<Text>{u"X4"});
  // The cancel leaves the record and the button as they were.
  EXPECT_TRUE(view.uninstallEnabled);
}

TEST_F(ActionsTest, UninstallWithoutAnOpenRecordDoesNothing) {
  machine.processes.running = {{42, u"CorelDRW.exe"}};
  // A null record with a failed start gives neither a box nor a termination.
  RunUninstall(ActionContext{machine.platform, view, workArea, nullptr, plans, hostRoots, false});
  EXPECT_TRUE(view.boxes.empty());
  EXPECT_TRUE(machine.processes.terminated.empty());
}

TEST_F(ActionsTest, AnUninstallThatCannotEraseTheListEndsSilently) {
  // The record file cannot be rewritten, so the uninstall stops without a box and the button stays
  // on.
  MakeTestFolder(settingsDir + u"Pelmo.ini");  // a folder where the file should be
  view.uninstallEnabled = true;
  RunUninstall(Context());
  EXPECT_TRUE(view.uninstallEnabled);
  EXPECT_TRUE(view.boxes.empty());
}

// Attacks by a program of the same user, without elevation: it can write the
// record, the unpacked package and, for a host installed outside Program
// Files, the host's own folders. Each case first shows the harm done by the
// plain path-based step the installer used to take, then that the action,
// run on the same ground, does none: the victim is untouched and the box names
// the path.
struct Attack {
  // Becomes the case's test name through the naming lambda of the suite.
  const char* name;
  // Prepares the ground and returns the victim: a file outside every host.
  std::function<Text(class AttackTest&)> prepare;
  // The old step, done by path; it harms the victim.
  std::function<void(AttackTest&)> plainStep;
  bool uninstall;       // the action attacked: uninstall, or install of X4
  Text recordedOrPlan;  // what the box must name, below the X4 host unless absolute
  // For a race: arms the attacker, which strikes while the action runs.
  std::function<void(AttackTest&, AttackFiles&)> during = nullptr;
  // The victim is the earlier release, which the copy was about to replace
  // anyway: it may go, but never be left holding what the attacker wrote.
  bool victimMayGo = false;
  bool needsLinks = false;  // Wine 8 makes no links: such cases run natively
};

// Derives from ActionsTest, so each case gets the same package, hosts, record and view.
class AttackTest : public ActionsTest, public ::testing::WithParamInterface<Attack> {
 public:
  // The folder that stands for one outside every host, under root.
  Text Outside() { return root.path() + u"Windows\\"; }
  Text Plugins() { return Host(kX4) + u"Draw\\Plugins\\"; }
  // Draw\Plugins of the X4 host leads to the outside folder, as a junction does.
  void LinkPluginsOutside() {
    MakeTestFolder(Host(kX4) + u"Draw");
    // Throws when links cannot be made; the cases that call it set needsLinks, so the probe skips
    // them first.
    std::filesystem::create_directory_symlink(FsPath(Outside()), FsPath(Host(kX4) + u"Draw\\Plugins"));
  }
};

TEST_P(AttackTest, IsHarmfulByPathAndHarmlessThroughTheAction) {
  const Attack& attack = GetParam();
  MakeTestFolder(Outside());
  if (attack.needsLinks) {
    std::error_code error;
    // Probes whether links can be made here by making one at root and removing it.
    std::filesystem::create_directory_symlink(FsPath(Outside()), FsPath(root.path() + u"probe"), error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    std::filesystem::remove(FsPath(root.path() + u"probe"));
  }
  const Text victim = attack.prepare(*this);
  WriteTestFile(victim, "system file");
  attack.plainStep(*this);
  // The plain step must do harm, or the case proves nothing about the action.
  EXPECT_NE(ReadTestFile(victim), "system file") << "the attack does no harm even by path";
  // The victim is restored so that the action starts on the same ground.
  WriteTestFile(victim, "system file");

  // Wraps the machine's file system; a case with during arms it with the step to take while the
  // action runs.
  AttackFiles attacker(machine.files);
  if (attack.during) attack.during(*this, attacker);
  Platform attacked{machine.registry, machine.wow64,     attacker,         machine.folders,
                    machine.resources, machine.profiles, machine.processes};
  const ActionContext context{attacked, view, workArea, &record, plans, hostRoots, true};
  // The single OK answers the error box the action shows.
  view.Answer({kIdOk});
  if (attack.uninstall) {
    view.uninstallEnabled = true;
    RunUninstall(context);
    // A refused delete keeps the X4 key and the button on.
    EXPECT_EQ(record.InstalledEditions(), std::vector<Text>{u"X4"}) << "the key must stay in the record";
    EXPECT_TRUE(view.uninstallEnabled);
  } else {
    RunInstall(context);
    EXPECT_TRUE(record.InstalledEditions().empty()) << "a refused copy must not be recorded";
  }
  // Checked for every case, whether or not during armed anything.
  EXPECT_TRUE(attacker.AllStruck()) << "the race was never run";
  if (attack.victimMayGo) {
    // Such a victim may be deleted or replaced, but must never hold the content written into the
    // package.
    EXPECT_NE(ReadTestFile(victim), "attacker's code");
  } else {
    EXPECT_EQ(ReadTestFile(victim), "system file");
  }
  Text shown = ErrorBoxText();
  EXPECT_NE(shown.find(attack.recordedOrPlan), Text::npos) << ToUtf8(shown);
}

// Lists path under the X4 key and returns it, so that a prepare step can name its victim in one
// expression.
Text RecordX4(AttackTest& t, const Text& path) {
  t.record.NoteInstalled(u"X4", path);
  return path;
}

// Each case's name becomes its test name through the last lambda.
INSTANTIATE_TEST_SUITE_P(
    Attacks, AttackTest,
    ::testing::Values(
        Attack{"RecordNamesASystemFile",
               [](AttackTest& t) { return RecordX4(t, t.Outside() + u"system.dll"); },
               [](AttackTest& t) { t.machine.files.RemoveFile(t.Outside() + u"system.dll"); }, true, u"system.dll"},
        Attack{"RecordClimbsOutOfTheHost",
               [](AttackTest& t) {
                 MakeTestFolder(t.Host(kX4) + u"Draw");
                 // The text starts inside the host, but the two .. segments climb out of Draw and
                 // then out of the host: root\HostX4\Draw\..\..\Windows\system.dll is
                 // root\Windows\system.dll.
                 RecordX4(t, t.Host(kX4) + u"Draw\\..\\..\\Windows\\system.dll");
                 return t.Outside() + u"system.dll";
               },
               [](AttackTest& t) { t.machine.files.RemoveFile(t.Host(kX4) + u"Draw\\..\\..\\Windows\\system.dll"); },
               true, u"Draw\\..\\..\\Windows\\system.dll"},
        Attack{"RecordNamesAFileBehindAJunctionInTheHost",
               [](AttackTest& t) {
                 // Plugins becomes a link to the outside folder, so the recorded path resolves
                 // there.
                 t.LinkPluginsOutside();
                 RecordX4(t, t.Plugins() + u"system.dll");
                 return t.Outside() + u"system.dll";
               },
               [](AttackTest& t) { t.machine.files.RemoveFile(t.Plugins() + u"system.dll"); }, true,
               u"Plugins\\system.dll", nullptr, false, true},
        Attack{"RecordNamesAFileOfAHostNotFoundAtThisStart",
               [](AttackTest& t) {
                 // An empty root stands for a host not found at this start, while the record still
                 // names a file below it.
                 t.hostRoots[kX4].clear();
                 return RecordX4(t, t.Plugins() + u"Pelmo.cpg");
               },
               [](AttackTest& t) { t.machine.files.RemoveFile(t.Plugins() + u"Pelmo.cpg"); }, true,
               u"Plugins\\Pelmo.cpg"},
        Attack{"PackageFileReplacedBetweenStartAndClick",
               [](AttackTest& t) {
                 t.Offer(kX4);
                 // The unpacked copy is overwritten after the plan is made; the zip in the
                 // resources still holds the shipped content.
                 WriteTestFile(t.packageDir + u"32\\1.cpg", "attacker's code");
                 return t.Plugins() + u"Pelmo.cpg";  // the release installed earlier
               },
               [](AttackTest& t) {
                 Text reason;
                 CopyPackageFile(t.machine.files, t.packageDir + u"32\\1.cpg", t.Plugins() + u"Pelmo.cpg", &reason);
               },
               false, u"Plugins\\Pelmo.cpg"},
        Attack{"PackageFileThatTheArchiveDoesNotHold",
               [](AttackTest& t) {
                 // The plan names a file that the carried zip does not contain.
                 t.plans[kX4] = InstallPlan{{t.packageDir + u"32\\evil.dll", t.Plugins() + u"Pelmo.cpg"}};
                 t.view.Tick(kX4);
                 WriteTestFile(t.packageDir + u"32\\evil.dll", "attacker's code");
                 return t.Plugins() + u"Pelmo.cpg";
               },
               [](AttackTest& t) {
                 Text reason;
                 CopyPackageFile(t.machine.files, t.packageDir + u"32\\evil.dll", t.Plugins() + u"Pelmo.cpg", &reason);
               },
               false, u"Plugins\\Pelmo.cpg"},
        Attack{"JunctionInAUserWritableHostTree",
               [](AttackTest& t) {
                 t.Offer(kX4);
                 t.LinkPluginsOutside();
                 return t.Outside() + u"Pelmo.cpg";
               },
               [](AttackTest& t) {
                 Text reason;
                 CopyPackageFile(t.machine.files, t.packageDir + u"32\\1.cpg", t.Plugins() + u"Pelmo.cpg", &reason);
               },
               false, u"Plugins\\Pelmo.cpg", nullptr, false, true},
        Attack{"LinkAtTheDestinationFile",
               [](AttackTest& t) {
                 t.Offer(kX4);
                 MakeTestFolder(t.Plugins());
                 // The destination file itself is a link to the outside file.
                 std::filesystem::create_symlink(FsPath(t.Outside() + u"system.dll"),
                                                 FsPath(t.Plugins() + u"Pelmo.cpg"));
                 return t.Outside() + u"system.dll";
               },
               [](AttackTest& t) {
                 Text reason;
                 CopyPackageFile(t.machine.files, t.packageDir + u"32\\1.cpg", t.Plugins() + u"Pelmo.cpg", &reason);
               },
               false, u"Plugins\\Pelmo.cpg", nullptr, false, true},
        Attack{"PackageFileSwappedDuringTheCopy",
               [](AttackTest& t) {
                 t.Offer(kX4);
                 return t.Plugins() + u"Pelmo.cpg";
               },
               [](AttackTest& t) {
                 // The plain step overwrites the package file before copying it, then restores the
                 // shipped content.
                 ReplaceFile(t.packageDir + u"32\\1.cpg", "attacker's code");
                 Text reason;
                 CopyPackageFile(t.machine.files, t.packageDir + u"32\\1.cpg", t.Plugins() + u"Pelmo.cpg", &reason);
                 WriteTestFile(t.packageDir + u"32\\1.cpg", "plug-in 32");
               },
               false, u"Plugins\\Pelmo.cpg",
               [](AttackTest& t, AttackFiles& attacker) {
                 // After the package file was checked, as the copy begins.
                 attacker.Before(WritingAt(t.Plugins() + u"Pelmo.cpg"),
                                 [&t] { ReplaceFile(t.packageDir + u"32\\1.cpg", "attacker's code"); });
               },
               true},
        Attack{"FolderSwappedForALinkBeforeTheDelete",
               [](AttackTest& t) {
                 MakeTestFolder(t.Plugins());
                 RecordX4(t, t.Plugins() + u"system.dll");
                 return t.Outside() + u"system.dll";
               },
               [](AttackTest& t) {
                 // SwapFolderForLink leaves Plugins.moved beside a link in Plugins' place; the
                 // lines after it delete through the link and then put the folder back.
                 SwapFolderForLink(t.Plugins(), t.Outside());
                 t.machine.files.RemoveFile(t.Plugins() + u"system.dll");
                 std::filesystem::remove(FsPath(t.Host(kX4) + u"Draw\\Plugins"));
                 std::filesystem::rename(FsPath(t.Host(kX4) + u"Draw\\Plugins.moved"),
                                         FsPath(t.Host(kX4) + u"Draw\\Plugins"));
               },
               true, u"Plugins\\system.dll",
               [](AttackTest& t, AttackFiles& attacker) {
                 // After the recorded path passed the check by its text.
                 attacker.Before(Touching(t.Plugins() + u"system.dll"),
                                 [&t] { SwapFolderForLink(t.Plugins(), t.Outside()); });
               }, false, true}),
    [](const ::testing::TestParamInfo<Attack>& info) { return std::string(info.param.name); });

}  // namespace
