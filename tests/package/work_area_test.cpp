#include "package/work_area.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/error.h"
#include "tests/package/package_fixture.h"

namespace {

class WorkArea : public ::testing::Test {
 protected:
  // Raises what UnpackPayload raises; returns normally on success.
  void Unpack(const ZipImage& payload) {
    resources.Add(u"INSTALL", payload.bytes);
    UnpackPayload(files, resources, workDir);
  }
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
  SystemFiles files;
  PayloadResources resources;
  const Text workDir = root.path() + u"cpginstall\\";
  const Text packageDir = workDir + u"install\\";
};

TEST_F(WorkArea, UnpacksThePackageUnderThePackageFolder) {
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
  EXPECT_EQ(ReadWhole(files, workDir + u"install.zip"), std::string(payload.bytes.begin(), payload.bytes.end()));
  EXPECT_EQ(ReadWhole(files, packageDir + u"64\\1.cpg"), "plug-in 64");
  EXPECT_EQ(ReadWhole(files, packageDir + u"32\\1.cpg"), "plug-in 32");
  EXPECT_EQ(ReadWhole(files, packageDir + u"readme.txt"), "\xC7\xEB");
  EXPECT_EQ(ReadWhole(files, packageDir + u"empty.txt"), "");
  EXPECT_EQ(Tree(files, packageDir), (std::set<Text>{u"64\\", u"64\\1.cpg", u"install.ini", u"readme.txt", u"CT.exe",
                                                     u"32\\", u"32\\1.cpg", u"docs\\", u"empty.txt"}));
}

TEST_F(WorkArea, ReusesAWorkFolderLeftByAnEarlierRun) {
  ASSERT_TRUE(files.MakeFolder(workDir) && files.MakeFolder(packageDir));
  ASSERT_TRUE(WriteWhole(files, workDir + u"install.zip", std::string(100000, 'z')));
  ASSERT_TRUE(WriteWhole(files, packageDir + u"install.ini", "an older, longer configuration"));
  ASSERT_TRUE(WriteWhole(files, packageDir + u"stale.txt", "from an older package"));
  ZipImage payload = ZipBuilder().Add("install.ini", "new").Build();
  Unpack(payload);
  EXPECT_EQ(ReadWhole(files, workDir + u"install.zip"), std::string(payload.bytes.begin(), payload.bytes.end()));
  EXPECT_EQ(ReadWhole(files, packageDir + u"install.ini"), "new");
  EXPECT_EQ(ReadWhole(files, packageDir + u"stale.txt"), "from an older package");
}

TEST_F(WorkArea, AHardLinkPlantedInThePackageFolderIsReplacedNotWrittenThrough) {
  const Text outside = root.path() + u"precious.dll";
  ASSERT_TRUE(WriteWhole(files, outside, "someone else's file"));
  ASSERT_TRUE(files.MakeFolder(workDir) && files.MakeFolder(packageDir));
  if (!MakeHardLink(packageDir + u"CT.exe", outside)) GTEST_SKIP() << "this system cannot make hard links";
  Unpack(ZipBuilder().Add("CT.exe", "tool").Build());
  EXPECT_EQ(ReadWhole(files, packageDir + u"CT.exe"), "tool");
  EXPECT_EQ(ReadWhole(files, outside), "someone else's file");
}

TEST_F(WorkArea, NamesCodePage437WhenOneEntryLacksTheUtf8Flag) {
  Unpack(ZipBuilder().Add("\xC3\x84", "1", 8, ZipBuilder::kUtf8).Add("caf\x82", "2", 8, 0).Build());
  EXPECT_EQ(ReadWhole(files, packageDir + u"\u251C\u00E4"), "1");
  EXPECT_EQ(ReadWhole(files, packageDir + u"caf\u00E9"), "2");
}

TEST_F(WorkArea, AMissingResourceIsReported) {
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

TEST_F(WorkArea, FileCreationErrorsNameThePathAndTheSystemsReason) {
  struct Case {
    const char* what;
    Text workDir;
    Text blocked;  // made a folder where a file must go
    Text expectedPath;
  };
  const Case cases[] = {
      {"parent of the work folder missing", root.path() + u"missing\\cpginstall\\", Text(),
       root.path() + u"missing\\cpginstall\\install.zip"},
      {"a folder in place of the archive copy", workDir, workDir + u"install.zip", workDir + u"install.zip"},
      {"a folder in place of a package file", workDir, packageDir + u"CT.exe", packageDir + u"CT.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder fresh;
    Text dir = fresh.path() + c.workDir.substr(root.path().size());
    if (!c.blocked.empty()) {
      files.MakeFolder(dir);
      files.MakeFolder(dir + u"install");
      ASSERT_TRUE(files.MakeFolder(fresh.path() + c.blocked.substr(root.path().size())));
    }
    resources.Add(u"install", ZipBuilder().Add("CT.exe", "tool").Build().bytes);
    try {
      UnpackPayload(files, resources, dir);
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      Text prefix = u"Cannot create file \"" + fresh.path() + c.expectedPath.substr(root.path().size()) + u"\". ";
      EXPECT_EQ(error.message.substr(0, prefix.size()), prefix) << ToUtf8(error.message);
      EXPECT_GT(error.message.size(), prefix.size() + 3) << "no system message";
      EXPECT_EQ(error.message.find(u'\r'), Text::npos);
      EXPECT_NE(error.message.back(), u'\n');
    }
  }
}

TEST_F(WorkArea, LinksOnTheWayToATargetAreRefusedAndNothingIsWrittenThroughThem) {
  TempFolder elsewhere;
  struct Case {
    const char* what;
    Text link;
  };
  const Case cases[] = {
      {"the work folder", workDir},
      {"the package folder", packageDir},
      {"a folder inside the package", packageDir + u"32\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RemoveWorkDir(files, workDir);
    if (c.link != workDir) {
      ASSERT_TRUE(files.MakeFolder(workDir));
    }
    if (c.link != workDir && c.link != packageDir) {
      ASSERT_TRUE(files.MakeFolder(packageDir));
    }
    if (!MakeFolderLink(c.link, elsewhere.path())) GTEST_SKIP() << "this system cannot make folder links";
    Text message = UnpackError(ZipBuilder().Add("32/1.cpg", "plug-in").Build());
    Text bare = c.link.substr(0, c.link.size() - 1);
    EXPECT_NE(message.find(u"\"" + bare), Text::npos) << ToUtf8(message);
    EXPECT_NE(message.find(u"link"), Text::npos) << ToUtf8(message);
    EXPECT_TRUE(Tree(files, elsewhere.path()).empty());
  }
}

#ifndef _WIN32
TEST_F(WorkArea, AnArchiveCopyThatIsALinkIsRefused) {
  TempFolder elsewhere;
  ASSERT_TRUE(WriteWhole(files, elsewhere.path() + u"victim.dll", "keep"));
  ASSERT_TRUE(files.MakeFolder(workDir));
  // A link to a file is made the same way as one to a folder natively.
  ASSERT_TRUE(MakeFolderLink(workDir + u"install.zip", elsewhere.path() + u"victim.dll"));
  Text message = UnpackError(ZipBuilder().Add("CT.exe", "tool").Build());
  EXPECT_NE(message.find(u"install.zip\""), Text::npos) << ToUtf8(message);
  EXPECT_EQ(ReadWhole(files, elsewhere.path() + u"victim.dll"), "keep");
}
#endif

TEST_F(WorkArea, RemovesTheWholeTreeReadOnlyAndHiddenEntriesIncluded) {
  Unpack(ZipBuilder().Add("32/1.cpg", "a").Add("deep/er/still/x", "b").Add("empty/", "", 0).Build());
  ASSERT_TRUE(files.SetAttributes(packageDir + u"32\\1.cpg", kAttributeReadOnly));
  ASSERT_TRUE(files.SetAttributes(packageDir + u"deep\\er", kAttributeReadOnly));
#ifdef _WIN32
  ASSERT_TRUE(files.SetAttributes(packageDir + u"deep\\er\\still\\x", kAttributeHidden | kAttributeSystem));
#endif
  RemoveWorkDir(files, workDir);
  EXPECT_EQ(files.Attributes(root.path() + u"cpginstall"), kInvalidAttributes);
}

TEST_F(WorkArea, RemovingAWorkFolderThatIsNotThereDoesNothing) {
  RemoveWorkDir(files, workDir);
  ASSERT_TRUE(WriteWhole(files, root.path() + u"cpginstall", "a file, not a folder"));
  RemoveWorkDir(files, workDir);
  EXPECT_EQ(ReadWhole(files, root.path() + u"cpginstall"), "a file, not a folder");
}

#ifndef _WIN32
// Linux lets a file go that another process holds open; this file system
// refuses to delete one file, as Windows refuses for a file opened without delete sharing.
class LockingFiles : public PosixFileSystem {
 public:
  explicit LockingFiles(Text locked) : locked_(std::move(locked)) {}
  bool RemoveFile(const Text& path) override { return path != locked_ && PosixFileSystem::RemoveFile(path); }

 private:
  Text locked_;
};
#endif

TEST_F(WorkArea, AFileHeldOpenStaysWithTheFoldersAboveIt) {
  Unpack(ZipBuilder().Add("CT.exe", "tool").Add("32/1.cpg", "a").Add("install.ini", "b").Build());
  const Text locked = packageDir + u"CT.exe";
#ifdef _WIN32
  HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(locked.c_str()), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  RemoveWorkDir(files, workDir);
  CloseHandle(handle);
#else
  LockingFiles lockingFiles(locked);
  RemoveWorkDir(lockingFiles, workDir);
#endif
  EXPECT_EQ(Tree(files, root.path()), (std::set<Text>{u"cpginstall\\", u"cpginstall\\install\\",
                                                      u"cpginstall\\install\\CT.exe"}));
}

TEST_F(WorkArea, ALinkInsideTheWorkFolderGoesButNotWhatItLeadsTo) {
  TempFolder elsewhere;
  ASSERT_TRUE(WriteWhole(files, elsewhere.path() + u"keep.txt", "keep"));
  ASSERT_TRUE(files.MakeFolder(elsewhere.path() + u"sub"));
  ASSERT_TRUE(files.SetAttributes(elsewhere.path() + u"keep.txt", kAttributeReadOnly));
  Unpack(ZipBuilder().Add("CT.exe", "tool").Build());
  if (!MakeFolderLink(packageDir + u"link", elsewhere.path())) GTEST_SKIP() << "this system cannot make folder links";
  RemoveWorkDir(files, workDir);
  EXPECT_EQ(files.Attributes(root.path() + u"cpginstall"), kInvalidAttributes);
  EXPECT_EQ(ReadWhole(files, elsewhere.path() + u"keep.txt"), "keep");
  EXPECT_TRUE(files.Attributes(elsewhere.path() + u"keep.txt") & kAttributeReadOnly);
  EXPECT_EQ(Tree(files, elsewhere.path()), (std::set<Text>{u"keep.txt", u"sub\\"}));
}

TEST_F(WorkArea, AWorkFolderThatIsALinkIsRemovedAsALinkOnly) {
  TempFolder elsewhere;
  ASSERT_TRUE(WriteWhole(files, elsewhere.path() + u"keep.txt", "keep"));
  if (!MakeFolderLink(workDir, elsewhere.path())) GTEST_SKIP() << "this system cannot make folder links";
  RemoveWorkDir(files, workDir);
  EXPECT_EQ(files.Attributes(root.path() + u"cpginstall"), kInvalidAttributes);
  EXPECT_EQ(ReadWhole(files, elsewhere.path() + u"keep.txt"), "keep");
}

// Stands for a temporary folder that Windows names with short components.
class ShortTempFolders : public SystemFolders {
 public:
  explicit ShortTempFolders(Text temp) : temp_(std::move(temp)) {}
  Text TempPath() override { return temp_; }

 private:
  Text temp_;
};

TEST_F(WorkArea, TheWorkFolderIsNamedWithTheTemporaryFoldersLongNames) {
  const Text longTemp = root.path() + u"A temporary folder with a long name\\";
  ASSERT_TRUE(files.MakeFolder(longTemp));
  Text shortTemp;
#ifdef _WIN32
  wchar_t buffer[MAX_PATH];
  DWORD length = GetShortPathNameW(reinterpret_cast<const wchar_t*>(longTemp.c_str()), buffer, MAX_PATH);
  ASSERT_TRUE(length > 0 && length < MAX_PATH);
  shortTemp.assign(reinterpret_cast<const char16_t*>(buffer), length);
#else
  // Natively a link stands for the short alias of the same folder.
  shortTemp = root.path() + u"ATEMPO~1\\";
  ASSERT_TRUE(MakeFolderLink(shortTemp, longTemp));
#endif
  ASSERT_NE(shortTemp, longTemp);
  ShortTempFolders folders(shortTemp);
  // Natively "/" and "\\" are the same separator.
  auto slashed = [](Text path) {
    for (char16_t& c : path) {
      if (c == u'/') c = u'\\';
    }
    return path;
  };
  EXPECT_EQ(slashed(GetWorkDir(folders)), slashed(longTemp + u"cpginstall\\"));
}

}  // namespace
