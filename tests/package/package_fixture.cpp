/*
 * Helpers for the package tests: they write whole files and read back what landed on disk through
 * the FileSystem under test. Tree lists a folder recursively and does not descend into reparse
 * points.
 */
#include "tests/package/package_fixture.h"

std::string ReadWhole(FileSystem& files, const Text& path) {
  Text message;
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path, &message);
  if (!file) return "<missing>";
  std::string data(file->Size(), '\0');
  // An empty file skips ReadAt entirely, so a zero size yields an empty string rather than
  // "<unreadable>".
  if (!data.empty() && !file->ReadAt(0, data.data(), data.size())) return "<unreadable>";
  return data;
}

bool WriteWhole(FileSystem& files, const Text& path, const std::string& data) {
  Text message;
  std::unique_ptr<WritableFile> file = files.Create(path, &message);
  return file && file->Write(data.data(), data.size());
}

std::set<Text> Tree(FileSystem& files, const Text& folder) {
  std::set<Text> paths;
  for (const FolderEntry& entry : files.List(folder)) {
    if ((entry.attributes & kAttributeDirectory) && !(entry.attributes & kAttributeReparsePoint)) {
      paths.insert(entry.name + u"\\");
      for (const Text& inner : Tree(files, folder + entry.name + u"\\")) paths.insert(entry.name + u"\\" + inner);
    } else {
      paths.insert(entry.name);
    }
  }
  return paths;
}

