/*
 * Supplies the test machine's services from the POSIX implementations, each a function-local
 * static created on first use. Windows-form paths are converted through NativePath and UTF-8.
 */
#include "tests/support/machine.h"

#include <unistd.h>

#include <map>
#include <memory>

#include "platform/posix/native_path.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_folders.h"
#include "platform/posix/posix_processes.h"
#include "platform/posix/posix_profile_api.h"

FileSystem& MachineFiles() {
  static PosixFileSystem files;
  return files;
}

Folders& MachineFolders() {
  static PosixFolders folders;
  return folders;
}

Processes& MachineProcesses() {
  static PosixProcesses processes;
  return processes;
}

ProfileApi& MachineProfiles(unsigned codePage) {
  // Keeps one engine per code page, created on first request and kept for the rest of the process,
  // so repeated calls with 936 return the same object.
  static std::map<unsigned, std::unique_ptr<PosixProfileApi>> byCodePage;
  std::unique_ptr<PosixProfileApi>& profiles = byCodePage[codePage];
  if (!profiles) profiles = std::make_unique<PosixProfileApi>(codePage);
  return *profiles;
}

bool MachineProfilesAreTheEngine() { return true; }

std::filesystem::path FsPath(const Text& path) { return std::filesystem::path(NativePath(path)); }

Text TextPath(const std::filesystem::path& path) { return FromUtf8(path.string()); }

Text BuildMachinePath(const char* linuxPath) {
  Text path = FromUtf8(linuxPath);
  // Only separators change, so "/tmp/x" becomes "\tmp\x" with no drive letter.
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

bool MakeHardLink(const Text& link, const Text& target) {
  return ::link(NativePath(target).c_str(), NativePath(link).c_str()) == 0;
}

bool MakeFolderLink(const Text& link, const Text& target) {
  auto bare = [](Text path) {
    // Drops one trailing backslash from each path, so the link is created under the folder's own
    // name.
    if (path.back() == u'\\') path.pop_back();
    return NativePath(path);
  };
  return symlink(bare(target).c_str(), bare(link).c_str()) == 0;
}
