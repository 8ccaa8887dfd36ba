// Holding a file or folder on Linux: an open descriptor stands for the handle,
// the descriptor's entry in /proc for the final path, and a delete by name in
// the held file's own folder, checked to be that same file, for deleting it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"
#include "platform/posix/posix_file_system.h"

namespace {

Text SystemMessage(int error) { return FromUtf8(std::strerror(error)); }

// The path the kernel gives for an open descriptor: links resolved.
std::string ResolvedPath(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char buffer[PATH_MAX];
  ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

class PosixHeldEntry : public HeldEntry {
 public:
  explicit PosixHeldEntry(FileDescriptor fd) : fd_(std::move(fd)) {}

  bool IsFolder() override {
    struct stat status;
    return fstat(fd_.get(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  Text FinalPath() override { return FromUtf8(ResolvedPath(fd_.get())); }

  bool Delete(Text* systemMessage) override {
    auto fail = [systemMessage](int error) {
      if (systemMessage) *systemMessage = SystemMessage(error);
      return false;
    };
    struct stat held;
    if (fstat(fd_.get(), &held) != 0) return fail(errno);
    if (S_ISDIR(held.st_mode)) return fail(EISDIR);
    // Windows refuses to delete a read-only file.
    if (!(held.st_mode & S_IWUSR)) return fail(EACCES);
    const std::string path = ResolvedPath(fd_.get());
    const size_t cut = path.rfind('/');
    if (path.empty() || cut == std::string::npos) return fail(ENOENT);
    const FileDescriptor folder(open(cut == 0 ? "/" : path.substr(0, cut).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return fail(errno);
    // The name may have been given to another file since; only the held one goes.
    const std::string name = path.substr(cut + 1);
    struct stat named;
    if (fstatat(folder.get(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno);
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) return fail(ENOENT);
    if (unlinkat(folder.get(), name.c_str(), 0) != 0) return fail(errno);
    return true;
  }

 private:
  FileDescriptor fd_;
};

}  // namespace

std::unique_ptr<HeldEntry> PosixFileSystem::Hold(const Text& path, bool /*forDeleting*/, Text* systemMessage) {
  FileDescriptor fd(open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    if (systemMessage) *systemMessage = SystemMessage(errno);
    return nullptr;
  }
  return std::make_unique<PosixHeldEntry>(std::move(fd));
}
