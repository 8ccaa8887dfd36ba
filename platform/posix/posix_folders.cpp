/*
 * Answers folder queries from the environment and realpath, in Windows form: the temporary folder
 * ends with a backslash, and the application-data folder is the only special folder it knows.
 */
#include "platform/posix/posix_folders.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/posix/native_path.h"

namespace {

Text WithoutTrailingSeparators(Text path) {
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  return path;
}

}  // namespace

Text PosixFolders::TempPath() {
  const char* tmpdir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  Text folder = FromUtf8(tmpdir && *tmpdir ? tmpdir : "/tmp");
  return WithoutTrailingSeparators(folder) + u"\\";
}

// Links and relative parts resolved stand for what Windows calls the long form.
Text PosixFolders::LongPathName(const Text& path) {
  const std::string native = NativePath(path);
  char resolved[PATH_MAX];
  // realpath fails on a path that does not exist, giving an empty text.
  if (native.empty() || !realpath(native.c_str(), resolved)) return Text();
  Text longForm = FromUtf8(resolved);
  // A trailing separator on the input comes back as one backslash: "/tmp/x/" becomes "/tmp/x\".
  if (path.back() == u'\\' || path.back() == u'/') longForm = WithoutTrailingSeparators(longForm) + u"\\";
  return longForm;
}

bool PosixFolders::SpecialFolderPath(int csidl, Text* path) {
  if (csidl != kCsidlAppData) return false;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config) {
    *path = WithoutTrailingSeparators(FromUtf8(config));
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || !*home) return false;
  *path = WithoutTrailingSeparators(FromUtf8(home)) + u"/.config";
  return true;
}
