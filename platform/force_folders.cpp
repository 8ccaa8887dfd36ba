#include "platform/force_folders.h"

bool FolderExists(FileSystem& files, const Text& path) {
  uint32_t attributes = files.Attributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttributeDirectory);
}

bool FileExists(FileSystem& files, const Text& path) {
  uint32_t attributes = files.Attributes(path);
  return attributes != kInvalidAttributes && !(attributes & kAttributeDirectory);
}

bool ForceFolders(FileSystem& files, const Text& path) {
  Text folder = path;
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  if (folder.empty()) return false;
  if (FolderExists(files, folder)) return true;
  size_t cut = folder.find_last_of(u"\\/");
  // Above a drive ("C:") or the root there is nothing to make.
  if (cut != Text::npos && cut > 0 && !(cut == 2 && folder[1] == u':')) {
    ForceFolders(files, folder.substr(0, cut));
  }
  return files.MakeFolder(folder) || FolderExists(files, folder);
}
