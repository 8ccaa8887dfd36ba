#include "actions/delete_if_exists.h"

#include "platform/force_folders.h"

bool DeleteIfExists(FileSystem& files, const Text& path) {
  return FileExists(files, path) && files.RemoveFile(path);
}
