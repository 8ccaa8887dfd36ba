// What only the POSIX services do: the mode of a folder for the elevated
// installer alone, and a read-only file that root could write through.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/package/elevated_only.h"
#include "tests/package/package_fixture.h"

// Linux: mode 0700, and the folder is this process's own.
void ExpectElevatedOnlyFolder(const Text& path) {
  struct stat status;
  ASSERT_EQ(lstat(FsPath(path).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  EXPECT_EQ(status.st_uid, geteuid());
}

namespace {

// Windows refuses to replace a read-only file; root on Linux would not, so
// the service refuses as Windows does. (Wine run as root writes through the
// read-only attribute, so this is shown natively.)
TEST(FileSystem, ReadOnlyFilesAreNotReplaced) {
  TempFolder root;
  FileSystem& files = MachineFiles();
  const Text target = root.path() + u"old.cpg";
  ASSERT_TRUE(WriteWhole(files, target, "an old plug-in") && files.SetAttributes(target, kAttributeReadOnly));
  ASSERT_TRUE(WriteWhole(files, root.path() + u"new.cpg", "new"));
  EXPECT_FALSE(files.Copy(root.path() + u"new.cpg", target, false));
  Text message;
  EXPECT_EQ(files.Create(target, &message), nullptr);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(ReadWhole(files, target), "an old plug-in");
}

}  // namespace
