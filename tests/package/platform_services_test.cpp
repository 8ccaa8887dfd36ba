/*
 * Checks the machine's FileSystem, OpenFolder and Folders services, and the FakeResources double,
 * against real temporary folders. Each test makes its own TempFolder, acts through MachineFiles or
 * MachineFolders, and reads results back with ReadWhole, Tree and Attributes. The OpenFolder tests
 * address entries by single names inside a held folder and plant a folder link to show it is
 * neither entered nor written through. ExpectElevatedOnlyFolder supplies each platform's own check
 * of the private folder's protection.
 */
#include <gtest/gtest.h>

#include "tests/package/elevated_only.h"
#include "tests/package/package_fixture.h"
#include "tests/support/machine.h"
#include "tests/support/test_files.h"

namespace {

TEST(FileSystem, AttributesTellFilesFoldersAndNothingApart) {
  TempFolder root;
  FileSystem& files = MachineFiles();
  ASSERT_TRUE(WriteWhole(files, root.path() + u"file.txt", "x"));
  ASSERT_TRUE(files.MakeFolder(root.path() + u"folder"));
  // MakeFolder makes one level only: it fails on a name that already exists and on a missing
  // parent.
  EXPECT_FALSE(files.MakeFolder(root.path() + u"folder"));
  EXPECT_FALSE(files.MakeFolder(root.path() + u"missing\\folder"));
  EXPECT_EQ(files.Attributes(root.path() + u"missing"), kInvalidAttributes);
  EXPECT_FALSE(files.Attributes(root.path() + u"file.txt") & kAttributeDirectory);
  EXPECT_TRUE(files.Attributes(root.path() + u"folder") & kAttributeDirectory);
  // A trailing backslash still names the folder.
  EXPECT_TRUE(files.Attributes(root.path() + u"folder\\") & kAttributeDirectory);
  ASSERT_TRUE(files.SetAttributes(root.path() + u"file.txt", kAttributeReadOnly));
  EXPECT_TRUE(files.Attributes(root.path() + u"file.txt") & kAttributeReadOnly);
  ASSERT_TRUE(files.SetAttributes(root.path() + u"file.txt", kAttributeNormal));
  EXPECT_FALSE(files.Attributes(root.path() + u"file.txt") & kAttributeReadOnly);

  std::vector<FolderEntry> entries = files.List(root.path());
  // The count of two shows that List yields only the file and the folder, with no entries for the
  // folder itself or its parent.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(files.List(root.path() + u"missing").empty());

  // Each remove call refuses the other kind of entry and leaves it in place, which is why both
  // succeed afterwards.
  EXPECT_FALSE(files.RemoveFile(root.path() + u"folder"));
  EXPECT_FALSE(files.RemoveFolder(root.path() + u"file.txt"));
  EXPECT_TRUE(files.RemoveFile(root.path() + u"file.txt"));
  EXPECT_TRUE(files.RemoveFolder(root.path() + u"folder"));
  EXPECT_TRUE(files.List(root.path()).empty());
}

TEST(FileSystem, CopiesOverwriteUnlessTold) {
  TempFolder root;
  FileSystem& files = MachineFiles();
  const Text from = root.path() + u"from.cpg";
  const Text to = root.path() + u"to.cpg";
  ASSERT_TRUE(WriteWhole(files, from, "new plug-in"));
  ASSERT_TRUE(WriteWhole(files, to, "an old, longer plug-in"));
  // With the third argument true an existing target is refused, and its longer content stays
  // whole.
  EXPECT_FALSE(files.Copy(from, to, true));
  EXPECT_EQ(ReadWhole(files, to), "an old, longer plug-in");
  // Overwriting also truncates: the target then holds only the shorter new content, with no tail
  // of the old one.
  EXPECT_TRUE(files.Copy(from, to, false));
  EXPECT_EQ(ReadWhole(files, to), "new plug-in");
  EXPECT_FALSE(files.Copy(root.path() + u"missing", to, false));
  EXPECT_FALSE(files.Copy(from, root.path() + u"missing\\to.cpg", false));
  EXPECT_TRUE(files.Copy(from, root.path() + u"fresh.cpg", true));
}

TEST(FileSystem, OpeningForReadingFailsWithTheSystemsMessage) {
  TempFolder root;
  FileSystem& files = MachineFiles();
  Text message;
  EXPECT_EQ(files.OpenForReading(root.path() + u"missing", &message), nullptr);
  EXPECT_FALSE(message.empty());
  // The system's reason must come as a single line.
  EXPECT_EQ(message.find(u'\n'), Text::npos);
  ASSERT_TRUE(WriteWhole(files, root.path() + u"data", "0123456789"));
  std::unique_ptr<ReadableFile> file = files.OpenForReading(root.path() + u"data", &message);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 10u);
  char piece[4] = {};
  EXPECT_TRUE(file->ReadAt(6, piece, 4));
  EXPECT_EQ(std::string(piece, 4), "6789");
  // Reading 4 bytes at offset 8 of a 10-byte file would need bytes 8 to 11, so the short read is
  // reported as a failure.
  EXPECT_FALSE(file->ReadAt(8, piece, 4));
}

// Inside a folder held open, names are single parts, links are never
// entered or written through, and nothing is made where something already is.
TEST(OpenFolder, WorksByNameAndNeverThroughALink) {
  TempFolder root;
  TempFolder elsewhere;
  FileSystem& files = MachineFiles();
  ASSERT_TRUE(WriteWhole(files, elsewhere.path() + u"victim.txt", "keep"));
  Text message;
  std::unique_ptr<OpenFolder> folder = files.OpenFolderAt(root.path(), &message);
  ASSERT_NE(folder, nullptr) << ToUtf8(message);
  std::unique_ptr<OpenFolder> sub = folder->MakeSubfolder(u"sub", FolderAccess::kInherited, &message);
  ASSERT_NE(sub, nullptr) << ToUtf8(message);
  // Making the same name twice fails and fills the message.
  EXPECT_EQ(folder->MakeSubfolder(u"sub", FolderAccess::kInherited, &message), nullptr);
  EXPECT_FALSE(message.empty());
  {
    std::unique_ptr<WritableFile> file = sub->CreateNewFile(u"a.txt", &message);
    ASSERT_NE(file, nullptr) << ToUtf8(message);
    EXPECT_TRUE(file->Write("abc", 3));
  }
  // CreateNewFile refuses a name that already exists.
  EXPECT_EQ(sub->CreateNewFile(u"a.txt", &message), nullptr);
  EXPECT_EQ(ReadWhole(files, root.path() + u"sub\\a.txt"), "abc");
  std::unique_ptr<ReadableFile> read = sub->OpenFile(u"a.txt", &message);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Size(), 3u);
  read.reset();
  EXPECT_EQ(sub->OpenFile(u"missing", &message), nullptr);
  // A name of several parts is refused even when it leads back to the same folder.
  EXPECT_EQ(folder->OpenSubfolder(u"sub\\..\\sub", 0), nullptr);

  std::vector<FolderEntry> entries = folder->List();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, u"sub");
  // The second argument is matched against the id that List reported, so an id off by one is
  // refused.
  EXPECT_NE(folder->OpenSubfolder(u"sub", entries[0].id), nullptr);
  EXPECT_EQ(folder->OpenSubfolder(u"sub", entries[0].id + 1), nullptr);

  EXPECT_FALSE(folder->Remove(u"sub"));  // not empty
  // The file is made read-only first, which shows that Remove deletes it anyway.
  ASSERT_TRUE(files.SetAttributes(root.path() + u"sub\\a.txt", kAttributeReadOnly));
  EXPECT_TRUE(sub->Remove(u"a.txt"));
  // The subfolder's handle is released before its parent removes the folder.
  sub.reset();
  EXPECT_TRUE(folder->Remove(u"sub"));
  EXPECT_TRUE(folder->List().empty());

  // Without a link the rest cannot be checked, so the test is skipped rather than failed.
  if (!MakeFolderLink(root.path() + u"link", elsewhere.path())) GTEST_SKIP() << "this system cannot make folder links";
  EXPECT_EQ(folder->OpenSubfolder(u"link", 0), nullptr);
  EXPECT_EQ(folder->MakeSubfolder(u"link", FolderAccess::kInherited, &message), nullptr);
  EXPECT_EQ(folder->CreateNewFile(u"link", &message), nullptr);
  // Remove deletes the link itself; the Tree check below shows that the folder it leads to still
  // holds its one file.
  EXPECT_TRUE(folder->Remove(u"link"));
  EXPECT_EQ(Tree(files, elsewhere.path()), std::set<Text>{u"victim.txt"});
}

// The work folder's protection, as the folder is made with it and read back.
TEST(OpenFolder, AFolderForTheElevatedInstallerAloneAdmitsNoOneElse) {
  TempFolder root;
  FileSystem& files = MachineFiles();
  Text message;
  std::unique_ptr<OpenFolder> folder = files.OpenFolderAt(root.path(), &message);
  ASSERT_NE(folder, nullptr) << ToUtf8(message);
  std::unique_ptr<OpenFolder> work = folder->MakeSubfolder(u"private", FolderAccess::kElevatedOnly, &message);
  ASSERT_NE(work, nullptr) << ToUtf8(message);
  ExpectElevatedOnlyFolder(root.path() + u"private");
}

TEST(Folders, TemporaryFolderEndsWithABackslashAndAppDataWithout) {
  Folders& folders = MachineFolders();
  Text temp = folders.TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'\\');
  Text longForm = folders.LongPathName(temp);
  ASSERT_FALSE(longForm.empty());
  EXPECT_EQ(longForm.back(), u'\\');
  // LongPathName returns an empty Text for a path that does not exist.
  EXPECT_TRUE(folders.LongPathName(temp + u"no such folder").empty());
  Text appData;
  ASSERT_TRUE(folders.SpecialFolderPath(kCsidlAppData, &appData));
  ASSERT_FALSE(appData.empty());
  // Unlike TempPath, the AppData path has no trailing backslash, so callers must add their own
  // separator.
  EXPECT_NE(appData.back(), u'\\');
}

TEST(Resources, TheTestsResourcesMatchNamesWithoutRegardToCase) {
  std::span<const uint8_t> data;
  FakeResources resources;
  EXPECT_FALSE(resources.Rcdata(u"install", &data));
  // The resource is added in upper case and looked up in lower case.
  resources.Add(u"INSTALL", {1, 2, 3});
  ASSERT_TRUE(resources.Rcdata(u"install", &data));
  EXPECT_EQ(data.size(), 3u);
  // Case is ignored, but the whole name must match: a longer name with the same start is not
  // found.
  EXPECT_FALSE(resources.Rcdata(u"installer", &data));
}

}  // namespace
