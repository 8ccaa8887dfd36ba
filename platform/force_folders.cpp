#include "platform/force_folders.h"

#include <vector>

namespace {

void DropTrailingSeparators(Text& path) {
  while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
}

// Above a drive ("C:") or the root there is nothing to make.
bool HasParent(const Text& folder, size_t cut) {
  return cut != Text::npos && cut > 0 && !(cut == 2 && folder[1] == u':');
}

}  // namespace

bool FolderExists(FileSystem& files, const Text& path) {
  uint32_t attributes = files.Attributes(path);
  return attributes != kInvalidAttributes && (attributes & kAttributeDirectory);
}

bool FileExists(FileSystem& files, const Text& path) {
  uint32_t attributes = files.Attributes(path);
  return attributes != kInvalidAttributes && !(attributes & kAttributeDirectory);
}

bool ForceFolders(FileSystem& files, const Text& path, Text* systemMessage) {
  Text folder = path;
  DropTrailingSeparators(folder);
  if (folder.empty()) return false;
  // The missing folders, innermost first.
  std::vector<Text> missing;
  while (!FolderExists(files, folder)) {
    missing.push_back(folder);
    size_t cut = folder.find_last_of(u"\\/");
    if (!HasParent(folder, cut)) break;
    folder.resize(cut);
    DropTrailingSeparators(folder);
    if (folder.empty()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another program may make the folder at the same moment: that is as good.
    if (!files.MakeFolder(*it, systemMessage) && !FolderExists(files, *it)) return false;
  }
  return true;
}
