/*
 * Exercises UnpackPayload, RemoveWorkDir and GetWorkDir on the real file system. The WorkAreaTest
 * fixture puts a ZipBuilder archive into FakeResources under the INSTALL name and unpacks it into
 * a cpginstall folder inside a fresh TempFolder. The archive copy lands there as install.zip, and
 * the entries land under install. Tests plant stale files, hard links, folder links or a locked
 * file beforehand, or on POSIX wrap the file system in AttackFiles to change the tree the moment a
 * path is touched. They then check both the unpacked result and that nothing outside the work
 * folder changed.
 */
#include "package/work_area.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#ifdef _WIN32
#include <windows.h>

#include "platform/win32/scoped_handle.h"
#endif

#include "platform/error.h"
#include "tests/package/package_fixture.h"
#include "tests/support/attack_files.h"
#include "tests/support/machine.h"
#include "tests/support/test_files.h"

namespace {

class WorkAreaTest : public ::testing::Test {
 protected:
  // Raises what UnpackPayload raises; returns normally on success.
  void Unpack(const ZipImage& payload) {
    // Add runs again on every Unpack; lookups ignore case, so the "install" used elsewhere names
    // the same resource.
    resources.Add(u"INSTALL", payload.bytes);
    UnpackPayload(files, resources, workDir);
  }
  // Returns the message of the Error that unpacking raises. If nothing is raised, it records a
  // failure and returns an empty Text; other exception types pass through.
  Text UnpackError(const ZipImage& payload) {
    try {
      Unpack(payload);
    } catch (const Error& error) {
      return error.message;
    }
    ADD_FAILURE() << "no error";
    return Text();
  }

  TempFolder root;
  FileSystem& files = MachineFiles();
  FakeResources resources;
  // Both paths end with a backslash, so names are appended directly, e.g. packageDir is root +
  // cpginstall\install\.
  const Text workDir = root.path() + u"cpginstall\\";
  const Text packageDir = workDir + u"install\\";
};

TEST_F(WorkAreaTest, UnpacksThePackageUnderThePackageFolder) {
  // A third argument of 0 stores an entry uncompressed. The list mixes stored and default entries,
  // a folder entry "docs/" and an empty file, in no sorted order.
  ZipImage payload = ZipBuilder()
                         .Add("64/1.cpg", "plug-in 64")
                         .Add("install.ini", "[support]\r\n")
                         .Add("readme.txt", "\xC7\xEB", 0)
                         .Add("CT.exe", "tool")
                         .Add("32/1.cpg", "plug-in 32")
                         .Add("docs/", "", 0)
                         .Add("empty.txt", "", 0)
                         .Build();
  Unpack(payload);
  // The work folder keeps the payload byte for byte as install.zip, beside the package folder.
  EXPECT_EQ(ReadWhole(files, workDir + u"install.zip"), std::string(payload.bytes.begin(), payload.bytes.end()));
  EXPECT_EQ(ReadWhole(files, packageDir + u"64\\1.cpg"), "plug-in 64");
  EXPECT_EQ(ReadWhole(files, packageDir + u"32\\1.cpg"), "plug-in 32");
  EXPECT_EQ(ReadWhole(files, packageDir + u"readme.txt"), "\xC7\xEB");
  EXPECT_EQ(ReadWhole(files, packageDir + u"empty.txt"), "");
  // Forward slashes in entry names become nested folders, and the folder entry docs/ yields an
  // empty folder.
  EXPECT_EQ(Tree(files, packageDir), (std::set<Text>{u"64\\", u"64\\1.cpg", u"install.ini", u"readme.txt", u"CT.exe",
                                                     u"32\\", u"32\\1.cpg", u"docs\\", u"empty.txt"}));
}

// Another program of the user may have prepared the folder: nothing of it is reused.
TEST_F(WorkAreaTest, AWorkFolderLeftByAnEarlierRunIsMadeAnew) {
  ASSERT_TRUE(files.MakeFolder(workDir) && files.MakeFolder(packageDir));
  // The stale archive is far longer than the new one, so a copy that overwrote without truncating
  // would leave a tail and fail the comparison below.
  ASSERT_TRUE(WriteWhole(files, workDir + u"install.zip", std::string(100000, 'z')));
  ASSERT_TRUE(WriteWhole(files, packageDir + u"install.ini", "an older, longer configuration"));
  ASSERT_TRUE(WriteWhole(files, packageDir + u"stale.txt", "from an older package"));
  // A read-only leftover must still be cleared away.
  ASSERT_TRUE(files.SetAttributes(packageDir + u"stale.txt", kAttributeReadOnly));
  ZipImage payload = ZipBuilder().Add("install.ini", "new").Build();
  Unpack(payload);
  EXPECT_EQ(ReadWhole(files, workDir + u"install.zip"), std::string(payload.bytes.begin(), payload.bytes.end()));
  // Only the new entries remain: stale.txt is gone and nothing else appears.
  EXPECT_EQ(Tree(files, workDir), (std::set<Text>{u"install.zip", u"install\\", u"install\\install.ini"}));
  EXPECT_EQ(ReadWhole(files, packageDir + u"install.ini"), "new");
}

TEST_F(WorkAreaTest, AFileAtTheWorkFoldersNameGivesWayToTheFolder) {
  // A plain file at the work folder's name is replaced by the folder rather than reported as an
  // error.
  ASSERT_TRUE(WriteWhole(files, root.path() + u"cpginstall", "planted"));
  Unpack(ZipBuilder().Add("CT.exe", "tool").Build());
  EXPECT_EQ(ReadWhole(files, packageDir + u"CT.exe"), "tool");
}

TEST_F(WorkAreaTest, AHardLinkPlantedInThePackageFolderIsReplacedNotWrittenThrough) {
  const Text outside = root.path() + u"precious.dll";
  ASSERT_TRUE(WriteWhole(files, outside, "someone else's file"));
  ASSERT_TRUE(files.MakeFolder(workDir) && files.MakeFolder(packageDir));
  // The planted CT.exe shares its data with a file outside the work area.
  if (!MakeHardLink(packageDir + u"CT.exe", outside)) GTEST_SKIP() << "this system cannot make hard links";
  Unpack(ZipBuilder().Add("CT.exe", "tool").Build());
  EXPECT_EQ(ReadWhole(files, packageDir + u"CT.exe"), "tool");
  // The outside file keeps its content, so the planted name was replaced by a new file, not
  // written into.
  EXPECT_EQ(ReadWhole(files, outside), "someone else's file");
}

TEST_F(WorkAreaTest, NamesCodePage437WhenOneEntryLacksTheUtf8Flag) {
  // One entry lacks the UTF-8 flag, so every name is read as code page 437 with one character per
  // byte. The flagged two-byte name therefore becomes two characters as well.
  Unpack(ZipBuilder().Add("\xC3\x84", "1", 8, ZipBuilder::kUtf8).Add("caf\x82", "2", 8, 0).Build());
  EXPECT_EQ(ReadWhole(files, packageDir + u"\u251C\u00E4"), "1");
  EXPECT_EQ(ReadWhole(files, packageDir + u"caf\u00E9"), "2");
}

TEST_F(WorkAreaTest, AMissingResourceIsReported) {
  // The inner handler checks the message and rethrows, so EXPECT_THROW still sees the Error type.
  EXPECT_THROW(
      {
        try {
          UnpackPayload(files, resources, workDir);
        } catch (const Error& error) {
          EXPECT_EQ(error.message, u"Resource install not found");
          throw;
        }
      },
      Error);
}

TEST_F(WorkAreaTest, FileCreationErrorsNameThePathAndTheSystemsReason) {
  struct Case {
    const char* what;
    Text workDir;
    ZipImage payload;
    Text expectedPath;
  };
  // In the first case the work folder's parent is missing, so creating install.zip is the first
  // failure. In the second, the entry a/x makes folder a first, so creating the file a fails at
  // that path.
  const Case cases[] = {
      {"parent of the work folder missing", root.path() + u"missing\\cpginstall\\",
       ZipBuilder().Add("CT.exe", "tool").Build(), root.path() + u"missing\\cpginstall\\install.zip"},
      {"a file where a folder of the package must go", workDir,
       ZipBuilder().Add("a/x", "x").Add("a", "a file named like the folder").Build(), packageDir + u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder fresh;
    Text dir = fresh.path() + c.workDir.substr(root.path().size());
    resources.Add(u"install", c.payload.bytes);
    try {
      UnpackPayload(files, resources, dir);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      // The message must start with the quoted path followed by ". " and then carry the system's
      // reason.
      Text prefix = u"Cannot create file \"" + fresh.path() + c.expectedPath.substr(root.path().size()) + u"\". ";
      EXPECT_EQ(error.message.substr(0, prefix.size()), prefix) << ToUtf8(error.message);
      // More than three characters after the prefix shows that a system reason follows.
      EXPECT_GT(error.message.size(), prefix.size() + 3) << "no system message";
      // The reason must have no carriage return and no trailing newline.
      EXPECT_EQ(error.message.find(u'\r'), Text::npos);
      EXPECT_NE(error.message.back(), u'\n');
    }
  }
}

// Links that another program planted before the start: the work folder is
// made afresh in their place, and nothing is written where they lead.
TEST_F(WorkAreaTest, PlantedLinksAreRemovedAsLinksAndNothingIsWrittenThroughThem) {
  TempFolder elsewhere;
  ASSERT_TRUE(WriteWhole(files, elsewhere.path() + u"victim.dll", "keep"));
  struct Case {
    const char* what;
    Text link;
    Text target;
  };
  const Case cases[] = {
      {"the work folder", workDir, elsewhere.path()},
      {"the package folder", packageDir, elsewhere.path()},
      {"a folder inside the package", packageDir + u"32\\", elsewhere.path()},
      {"the archive copy", workDir + u"install.zip", elsewhere.path() + u"victim.dll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts with no work folder.
    RemoveWorkDir(files, workDir);
    // The link takes the place of the folder it names, so only the folders above it are made
    // first.
    if (c.link != workDir) {
      ASSERT_TRUE(files.MakeFolder(workDir));
    }
    if (c.link != workDir && c.link != packageDir) {
      ASSERT_TRUE(files.MakeFolder(packageDir));
    }
    // If the link cannot be made, the whole test is skipped, including the remaining cases.
    if (!MakeFolderLink(c.link, c.target)) GTEST_SKIP() << "this system cannot make links";
    Unpack(ZipBuilder().Add("32/1.cpg", "plug-in").Build());
    EXPECT_EQ(ReadWhole(files, packageDir + u"32\\1.cpg"), "plug-in");
    // After unpacking, the package folder is a real folder, not a reparse point.
    EXPECT_EQ(files.Attributes(workDir + u"install") & kAttributeReparsePoint, 0u);
    // The link target holds only its original file with its content, so nothing was written
    // through any link.
    EXPECT_EQ(Tree(files, elsewhere.path()), std::set<Text>{u"victim.dll"});
    EXPECT_EQ(ReadWhole(files, elsewhere.path() + u"victim.dll"), "keep");
  }
}

#ifndef _WIN32
// What another program of the user can do to the work folder while the
// elevated installer works in it, each step struck at the moment the installer
// touches the path. Wine cannot make links, so this runs natively.
TEST_F(WorkAreaTest, AttacksThroughTheWorkFolderHarmNothingOutsideIt) {
  // prepare sets up the tree, and arm registers a strike on the AttackFiles harness. act then runs
  // the work through that harness, so the strike fires just before the named path is touched.
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::function<void(AttackFiles&)> arm;
    std::function<void(FileSystem&)> act;
  };
  TempFolder elsewhere;
  const Text victim = elsewhere.path();
  // Unpacks through the FileSystem given, so act can route the work through the harness.
  auto unpack = [&](FileSystem& on, ZipImage payload) {
    resources.Add(u"install", payload.bytes);
    UnpackPayload(on, resources, workDir);
  };
  const Case cases[] = {
      {"removal: a folder swapped for a link between listing and entering",
       [&] { unpack(files, ZipBuilder().Add("sub/inner.txt", "x").Build()); },
       [&](AttackFiles& attacker) {
         attacker.Before(Touching(packageDir + u"sub"), [&] { SwapFolderForLink(packageDir + u"sub", victim); });
       },
       [&](FileSystem& on) { RemoveWorkDir(on, workDir); }},
      {"unpacking: a package folder swapped for a link between its check and the write",
       [] {},
       [&](AttackFiles& attacker) {
         attacker.Before(WritingAt(packageDir + u"32\\1.cpg"), [&] { SwapFolderForLink(packageDir + u"32", victim); });
       },
       [&](FileSystem& on) { unpack(on, ZipBuilder().Add("32/1.cpg", "plug-in").Build()); }},
      {"unpacking: the work folder swapped for a link before the archive copy is written",
       [] {},
       [&](AttackFiles& attacker) {
         attacker.Before(WritingAt(workDir + u"install.zip"), [&] { SwapFolderForLink(workDir, victim); });
       },
       [&](FileSystem& on) { unpack(on, ZipBuilder().Add("CT.exe", "tool").Build()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveWorkDir(files, workDir);
    // Clears .moved folders left behind by an earlier case.
    for (const Text& moved : {workDir + u".moved", packageDir + u"sub.moved", packageDir + u"32.moved"}) {
      if (std::filesystem::exists(FsPath(moved))) std::filesystem::remove_all(FsPath(moved));
    }
    // The file may still be read-only from an earlier case, so the attribute is cleared before
    // rewriting. The result is unchecked because the file does not exist on the first case.
    files.SetAttributes(victim + u"keep.txt", kAttributeNormal);
    ASSERT_TRUE(WriteWhole(files, victim + u"keep.txt", "keep"));
    // The file stays read-only, so a write through a link would also show as a changed attribute.
    ASSERT_TRUE(files.SetAttributes(victim + u"keep.txt", kAttributeReadOnly));
    c.prepare();
    AttackFiles attacker(files);
    c.arm(attacker);
    try {
      c.act(attacker);
    } catch (const Error&) {
      // Refusing is a harmless outcome too.
    }
    // Fails if the harness never reached its path; without the strike, a harmless result would
    // show nothing.
    EXPECT_TRUE(attacker.AllStruck()) << "the attack never found its moment";
    EXPECT_EQ(Tree(files, victim), std::set<Text>{u"keep.txt"});
    EXPECT_EQ(ReadWhole(files, victim + u"keep.txt"), "keep");
    EXPECT_TRUE(files.Attributes(victim + u"keep.txt") & kAttributeReadOnly);
  }
}
#endif

// A name of thousands of parts once took minutes and gigabytes to unpack.
TEST_F(WorkAreaTest, AbsurdEntryNamesAreRefusedBeforeAnythingIsWritten) {
  std::string deep;
  // Builds a name of 32766 folder parts ending in the file f.
  for (int part = 0; part < 32766; ++part) deep += "a/";
  deep += "f";
  // ok.txt comes first in the archive, so the empty tree below shows the name is refused before
  // any entry is written.
  Text message = UnpackError(ZipBuilder().Add("ok.txt", "fine").Add(deep, "x").Build());
  // The message need only mention length.
  EXPECT_NE(message.find(u"long"), Text::npos) << ToUtf8(message);
  EXPECT_EQ(Tree(files, packageDir), std::set<Text>{});
}

TEST_F(WorkAreaTest, RemovesTheWholeTreeReadOnlyAndHiddenEntriesIncluded) {
  Unpack(ZipBuilder().Add("32/1.cpg", "a").Add("deep/er/still/x", "b").Add("empty/", "", 0).Build());
  ASSERT_TRUE(files.SetAttributes(packageDir + u"32\\1.cpg", kAttributeReadOnly));
  // A read-only folder in the middle of the tree must still be removed.
  ASSERT_TRUE(files.SetAttributes(packageDir + u"deep\\er", kAttributeReadOnly));
#ifdef _WIN32
  // Hidden and system attributes are set on Windows only.
  ASSERT_TRUE(files.SetAttributes(packageDir + u"deep\\er\\still\\x", kAttributeHidden | kAttributeSystem));
#endif
  RemoveWorkDir(files, workDir);
  // kInvalidAttributes means nothing at all is left at the work folder's name.
  EXPECT_EQ(files.Attributes(root.path() + u"cpginstall"), kInvalidAttributes);
}

TEST_F(WorkAreaTest, RemovingAWorkFolderThatIsNotThereDoesNothing) {
  // With nothing there, the call must return without raising.
  RemoveWorkDir(files, workDir);
  ASSERT_TRUE(WriteWhole(files, root.path() + u"cpginstall", "a file, not a folder"));
  // A file at the work folder's name is left alone here, unlike UnpackPayload, which replaces it.
  RemoveWorkDir(files, workDir);
  EXPECT_EQ(ReadWhole(files, root.path() + u"cpginstall"), "a file, not a folder");
}

TEST_F(WorkAreaTest, AFileHeldOpenStaysWithTheFoldersAboveIt) {
  Unpack(ZipBuilder().Add("CT.exe", "tool").Add("32/1.cpg", "a").Add("install.ini", "b").Build());
  const Text locked = packageDir + u"CT.exe";
#ifdef _WIN32
  // Opened without FILE_SHARE_DELETE, so Windows refuses to delete the file while the handle is
  // open.
  ScopedHandle handle(CreateFileW(reinterpret_cast<const wchar_t*>(locked.c_str()), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(handle.valid());
  // Removal goes on past the failure; the handle is closed only afterwards.
  RemoveWorkDir(files, workDir);
  handle.reset();
#else
  // Linux lets a file go that another process holds open; the harness refuses
  // to delete it, as Windows refuses for a file opened without delete sharing.
  AttackFiles lockingFiles(files);
  // The harness refuses to delete this one path.
  lockingFiles.Refuse(Deleting(locked));
  RemoveWorkDir(lockingFiles, workDir);
#endif
  // Everything else goes; only the locked file and the folders above it stay.
  EXPECT_EQ(Tree(files, root.path()), (std::set<Text>{u"cpginstall\\", u"cpginstall\\install\\",
                                                      u"cpginstall\\install\\CT.exe"}));
}

TEST_F(WorkAreaTest, ALinkInsideTheWorkFolderGoesButNotWhatItLeadsTo) {
  TempFolder elsewhere;
  ASSERT_TRUE(WriteWhole(files, elsewhere.path() + u"keep.txt", "keep"));
  ASSERT_TRUE(files.MakeFolder(elsewhere.path() + u"sub"));
  ASSERT_TRUE(files.SetAttributes(elsewhere.path() + u"keep.txt", kAttributeReadOnly));
  Unpack(ZipBuilder().Add("CT.exe", "tool").Build());
  // The link is made after unpacking, inside the package folder.
  if (!MakeFolderLink(packageDir + u"link", elsewhere.path())) GTEST_SKIP() << "this system cannot make folder links";
  RemoveWorkDir(files, workDir);
  EXPECT_EQ(files.Attributes(root.path() + u"cpginstall"), kInvalidAttributes);
  EXPECT_EQ(ReadWhole(files, elsewhere.path() + u"keep.txt"), "keep");
  EXPECT_TRUE(files.Attributes(elsewhere.path() + u"keep.txt") & kAttributeReadOnly);
  // The target's file and empty subfolder survive with the read-only flag untouched, so removal
  // did not descend into the link.
  EXPECT_EQ(Tree(files, elsewhere.path()), (std::set<Text>{u"keep.txt", u"sub\\"}));
}

TEST_F(WorkAreaTest, AWorkFolderThatIsALinkIsRemovedAsALinkOnly) {
  TempFolder elsewhere;
  ASSERT_TRUE(WriteWhole(files, elsewhere.path() + u"keep.txt", "keep"));
  // The work folder's own name is the link.
  if (!MakeFolderLink(workDir, elsewhere.path())) GTEST_SKIP() << "this system cannot make folder links";
  RemoveWorkDir(files, workDir);
  EXPECT_EQ(files.Attributes(root.path() + u"cpginstall"), kInvalidAttributes);
  EXPECT_EQ(ReadWhole(files, elsewhere.path() + u"keep.txt"), "keep");
}

// Stands for a temporary folder that Windows names with short components;
// the machine turns it into its long form.
class ShortTempFolders : public Folders {
 public:
  explicit ShortTempFolders(Text temp) : temp_(std::move(temp)) {}
  // Only TempPath differs from the machine. LongPathName and SpecialFolderPath forward to
  // MachineFolders, so GetWorkDir resolves against real paths.
  Text TempPath() override { return temp_; }
  Text LongPathName(const Text& path) override { return MachineFolders().LongPathName(path); }
  bool SpecialFolderPath(int csidl, Text* path) override { return MachineFolders().SpecialFolderPath(csidl, path); }

 private:
  Text temp_;
};

TEST_F(WorkAreaTest, TheWorkFolderIsNamedWithTheTemporaryFoldersLongNames) {
  const Text longTemp = root.path() + u"A temporary folder with a long name\\";
  ASSERT_TRUE(files.MakeFolder(longTemp));
  Text shortTemp;
#ifdef _WIN32
  wchar_t buffer[MAX_PATH];
  // A return of 0 means failure, and MAX_PATH or more means the buffer was too small; a good
  // length excludes the terminating null.
  DWORD length = GetShortPathNameW(reinterpret_cast<const wchar_t*>(longTemp.c_str()), buffer, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  shortTemp.assign(reinterpret_cast<const char16_t*>(buffer), length);
#else
  // Natively a link stands for the short alias of the same folder.
  shortTemp = root.path() + u"ATEMPO~1\\";
  ASSERT_TRUE(MakeFolderLink(shortTemp, longTemp));
#endif
  // If the short name equaled the long one, the test would prove nothing.
  ASSERT_NE(shortTemp, longTemp);
  ShortTempFolders folders(shortTemp);
  // Natively "/" and "\\" are the same separator.
  auto slashed = [](Text path) {
    for (char16_t& c : path) {
      if (c == u'/') c = u'\\';
    }
    return path;
  };
  // GetWorkDir must turn the short temporary path into its long form and append cpginstall\.
  EXPECT_EQ(slashed(GetWorkDir(folders)), slashed(longTemp + u"cpginstall\\"));
}

}  // namespace
