#include <gtest/gtest.h>

#include "tests/package/package_fixture.h"

#ifdef _WIN32
#include "platform/win32/resources_win32.h"
#endif

namespace {

TEST(FileSystem, AttributesTellFilesFoldersAndNothingApart) {
  TempFolder root;
  SystemFiles files;
  ASSERT_TRUE(WriteWhole(files, root.path() + u"file.txt", "x"));
  ASSERT_TRUE(files.MakeFolder(root.path() + u"folder"));
  EXPECT_FALSE(files.MakeFolder(root.path() + u"folder"));
  EXPECT_FALSE(files.MakeFolder(root.path() + u"missing\\folder"));
  EXPECT_EQ(files.Attributes(root.path() + u"missing"), kInvalidAttributes);
  EXPECT_FALSE(files.Attributes(root.path() + u"file.txt") & kAttributeDirectory);
  EXPECT_TRUE(files.Attributes(root.path() + u"folder") & kAttributeDirectory);
  EXPECT_TRUE(files.Attributes(root.path() + u"folder\\") & kAttributeDirectory);
  ASSERT_TRUE(files.SetAttributes(root.path() + u"file.txt", kAttributeReadOnly));
  EXPECT_TRUE(files.Attributes(root.path() + u"file.txt") & kAttributeReadOnly);
  ASSERT_TRUE(files.SetAttributes(root.path() + u"file.txt", kAttributeNormal));
  EXPECT_FALSE(files.Attributes(root.path() + u"file.txt") & kAttributeReadOnly);

  std::vector<FolderEntry> entries = files.List(root.path());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(files.List(root.path() + u"missing").empty());

  EXPECT_FALSE(files.RemoveFile(root.path() + u"folder"));
  EXPECT_FALSE(files.RemoveFolder(root.path() + u"file.txt"));
  EXPECT_TRUE(files.RemoveFile(root.path() + u"file.txt"));
  EXPECT_TRUE(files.RemoveFolder(root.path() + u"folder"));
  EXPECT_TRUE(files.List(root.path()).empty());
}

TEST(FileSystem, CopiesOverwriteUnlessTold) {
  TempFolder root;
  SystemFiles files;
  const Text from = root.path() + u"from.cpg";
  const Text to = root.path() + u"to.cpg";
  ASSERT_TRUE(WriteWhole(files, from, "new plug-in"));
  ASSERT_TRUE(WriteWhole(files, to, "an old, longer plug-in"));
  EXPECT_FALSE(files.Copy(from, to, true));
  EXPECT_EQ(ReadWhole(files, to), "an old, longer plug-in");
  EXPECT_TRUE(files.Copy(from, to, false));
  EXPECT_EQ(ReadWhole(files, to), "new plug-in");
  EXPECT_FALSE(files.Copy(root.path() + u"missing", to, false));
  EXPECT_FALSE(files.Copy(from, root.path() + u"missing\\to.cpg", false));
  EXPECT_TRUE(files.Copy(from, root.path() + u"fresh.cpg", true));
#ifndef _WIN32
  // (Wine run as root writes through the read-only attribute, so only natively.)
  ASSERT_TRUE(files.SetAttributes(to, kAttributeReadOnly));
  EXPECT_FALSE(files.Copy(from, to, false));
  Text message;
  EXPECT_EQ(files.Create(to, &message), nullptr);
  EXPECT_FALSE(message.empty());
#endif
}

TEST(FileSystem, OpeningForReadingFailsWithTheSystemsMessage) {
  TempFolder root;
  SystemFiles files;
  Text message;
  EXPECT_EQ(files.OpenForReading(root.path() + u"missing", &message), nullptr);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(message.find(u'\n'), Text::npos);
  ASSERT_TRUE(WriteWhole(files, root.path() + u"data", "0123456789"));
  std::unique_ptr<ReadableFile> file = files.OpenForReading(root.path() + u"data", &message);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 10u);
  char piece[4] = {};
  EXPECT_TRUE(file->ReadAt(6, piece, 4));
  EXPECT_EQ(std::string(piece, 4), "6789");
  EXPECT_FALSE(file->ReadAt(8, piece, 4));
}

TEST(Folders, TemporaryFolderEndsWithABackslashAndAppDataWithout) {
  SystemFolders folders;
  Text temp = folders.TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), u'\\');
  Text longForm = folders.LongPathName(temp);
  ASSERT_FALSE(longForm.empty());
  EXPECT_EQ(longForm.back(), u'\\');
  EXPECT_TRUE(folders.LongPathName(temp + u"no such folder").empty());
  Text appData;
  ASSERT_TRUE(folders.SpecialFolderPath(kCsidlAppData, &appData));
  ASSERT_FALSE(appData.empty());
  EXPECT_NE(appData.back(), u'\\');
}

TEST(Resources, NamesMatchWithoutRegardToCase) {
  std::span<const uint8_t> data;
#ifdef _WIN32
  // The test program carries "INSTALL" as the installer does.
  Win32Resources resources;
  ASSERT_TRUE(resources.Rcdata(u"install", &data));
  EXPECT_EQ(std::string(data.begin(), data.end()), "kavro test payload");
#else
  PortableResources resources;
  EXPECT_FALSE(resources.Rcdata(u"install", &data));
  resources.Add(u"INSTALL", {1, 2, 3});
  ASSERT_TRUE(resources.Rcdata(u"install", &data));
  EXPECT_EQ(data.size(), 3u);
#endif
  EXPECT_FALSE(resources.Rcdata(u"installer", &data));
}

}  // namespace
