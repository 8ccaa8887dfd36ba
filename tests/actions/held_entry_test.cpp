// The platform's held files and folders, on which every containment check
// rests: run natively and, through the Win32 service, under Wine.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/absolute_path.h"
#include "platform/path_rules.h"
#include "tests/support/machine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace {

// files is the machine's real file service, and root is a temporary folder made for each test.
class HeldEntryTest : public ::testing::Test {
 public:
  FileSystem& files = MachineFiles();
  TempFolder root;
};

TEST_F(HeldEntryTest, AHeldFileAndFolderTellWhereTheyLie) {
  WriteTestFile(root.path() + u"设计\\Pelmo.cpg", "plug-in");
  Text message;
  // The second argument is forDeleting; false asks for the entry only to look at it.
  std::unique_ptr<HeldEntry> folder = files.Hold(root.path() + u"设计\\", false, &message);
  ASSERT_TRUE(folder) << ToUtf8(message);
  std::unique_ptr<HeldEntry> file = files.Hold(root.path() + u"设计\\Pelmo.cpg", false, &message);
  ASSERT_TRUE(file) << ToUtf8(message);
  EXPECT_TRUE(folder->IsFolder());
  EXPECT_FALSE(file->IsFolder());
  const Text folderPath = folder->FinalPath();
  const Text filePath = file->FinalPath();
  EXPECT_TRUE(IsAbsolutePath(folderPath)) << ToUtf8(folderPath);
  // The file held separately must resolve inside the folder held first, both by their final paths.
  EXPECT_TRUE(IsInsideFolder(folderPath, filePath)) << ToUtf8(folderPath + u" " + filePath);
  // The last ten characters are the backslash and the nine-character file name, so the held file
  // must keep its name at the end of its final path.
  EXPECT_TRUE(IsSameFolder(filePath.substr(filePath.size() - 10), u"\\Pelmo.cpg")) << ToUtf8(filePath);

  // A missing file gives no entry and fills message with the reason.
  EXPECT_FALSE(files.Hold(root.path() + u"none.cpg", false, &message));
  EXPECT_FALSE(message.empty());
}

TEST_F(HeldEntryTest, AFileReachedThroughALinkLiesWhereTheLinkLeads) {
  WriteTestFile(root.path() + u"Windows\\system.dll", "system");
  MakeTestFolder(root.path() + u"Host");
  std::error_code error;
  // Host\Plugins is made a directory link to Windows, so a file opened through it is really
  // Windows\system.dll.
  std::filesystem::create_directory_symlink(FsPath(root.path() + u"Windows"), FsPath(root.path() + u"Host\\Plugins"),
                                            error);
  // Making links can need a right the run lacks; the test is then skipped rather than failed.
  if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
  Text message;
  std::unique_ptr<HeldEntry> file = files.Hold(root.path() + u"Host\\Plugins\\system.dll", true, &message);
  ASSERT_TRUE(file) << ToUtf8(message);
  std::unique_ptr<HeldEntry> host = files.Hold(root.path() + u"Host", false, &message);
  ASSERT_TRUE(host) << ToUtf8(message);
  // The final path follows the link, so the file does not lie under Host even though the path used
  // to open it did.
  EXPECT_FALSE(IsInsideFolder(host->FinalPath(), file->FinalPath())) << ToUtf8(file->FinalPath());
}

TEST_F(HeldEntryTest, DeletingGoesThroughTheHandleAndOnlyForAFile) {
  WriteTestFile(root.path() + u"a.cpg", "a");
  MakeTestFolder(root.path() + u"Folder");
  Text message;
  {
    std::unique_ptr<HeldEntry> file = files.Hold(root.path() + u"a.cpg", true, &message);
    ASSERT_TRUE(file) << ToUtf8(message);
    EXPECT_TRUE(file->Delete(&message)) << ToUtf8(message);
  }
  EXPECT_FALSE(TestFileExists(root.path() + u"a.cpg"));

  std::unique_ptr<HeldEntry> folder = files.Hold(root.path() + u"Folder", true, &message);
  ASSERT_TRUE(folder) << ToUtf8(message);
  message.clear();
  // Delete refuses a folder and says why.
  EXPECT_FALSE(folder->Delete(&message));
  EXPECT_FALSE(message.empty());
  // The folder is checked only after its handle is released.
  folder.reset();
  EXPECT_TRUE(TestFolderExists(root.path() + u"Folder"));

  // Windows deletes no read-only file.
  WriteTestFile(root.path() + u"b.cpg", "b");
  ASSERT_TRUE(files.SetAttributes(root.path() + u"b.cpg", kAttributeReadOnly));
  {
    std::unique_ptr<HeldEntry> file = files.Hold(root.path() + u"b.cpg", true, &message);
    ASSERT_TRUE(file) << ToUtf8(message);
    EXPECT_FALSE(file->Delete(&message));
  }
  EXPECT_TRUE(TestFileExists(root.path() + u"b.cpg"));
  // Clears the read-only attribute set above, so the file can be removed afterwards.
  files.SetAttributes(root.path() + u"b.cpg", kAttributeNormal);
}

}  // namespace
