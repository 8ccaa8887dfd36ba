// Archives that vendors make with the usual tools unpack whole: each writer
// at several levels, stored entries, and data descriptors where it writes them.
#include <gtest/gtest.h>

#include "package/work_area.h"
#include "platform/error.h"
#include "tests/package/package_fixture.h"

namespace {

// The folder the test build wrote the archives to, in Windows form; under
// Wine the Linux root is drive Z:.
Text OtherWritersFolder() { return BuildMachinePath(KAVRO_OTHER_WRITERS) + u"\\"; }

const char* const kArchives[] = {
    "zip-0.zip",         "zip-1.zip",         "zip-6.zip",        "zip-9.zip",         "zip-stream.zip",
    "bsdtar-store.zip",  "bsdtar-1.zip",      "bsdtar-6.zip",     "bsdtar-9.zip",      "bsdtar-stream.zip",
    "python-stored.zip", "python-1.zip",      "python-6.zip",     "python-9.zip",      "python-default.zip",
    "python-stream.zip", "7z-0.zip",          "7z-1.zip",         "7z-5.zip",          "7z-9.zip",
};

TEST(OtherWriters, EveryArchiveUnpacksToTheFilesThatWerePacked) {
  FileSystem& files = MachineFiles();
  const Text folder = OtherWritersFolder();
  const Text source = folder + u"source\\";
  const std::set<Text> packed = Tree(files, source);
  ASSERT_EQ(packed, (std::set<Text>{u"empty.txt", u"random.bin", u"sub\\", u"sub\\text.txt", u"zeros.bin"}))
      << ToUtf8(folder);
  for (const char* archive : kArchives) {
    SCOPED_TRACE(archive);
    TempFolder work;
    try {
      UnpackArchive(files, work.path(), folder + FromUtf8(archive));
    } catch (const Error& error) {
      ADD_FAILURE() << ToUtf8(error.message);
      continue;
    }
    const Text unpacked = work.path() + u"install\\";
    EXPECT_EQ(Tree(files, unpacked), packed);
    for (const Text& path : packed) {
      if (path.back() == u'\\') continue;
      EXPECT_TRUE(ReadWhole(files, unpacked + path) == ReadWhole(files, source + path)) << ToUtf8(path);
    }
  }
}

}  // namespace
