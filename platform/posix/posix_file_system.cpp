/*
 * Serves files and folders on Linux to Windows-minded callers: paths become native names through
 * NativePath, stat modes become Windows attributes, and read-only files refuse to be replaced as
 * on Windows. Calls by path look the name up anew each time, and those that open files follow
 * links. A folder opened by descriptor resolves every later name relative to itself without
 * following a final link, so a chain of steps stays within the folder first opened. Failures hand
 * back strerror text through the caller's systemMessage.
 */
#include "platform/posix/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"

namespace {

// The text strerror gives, read as UTF-8.
Text SystemMessage(int error) { return FromUtf8(std::strerror(error)); }

// The Windows attributes that a file's status stands for. A link is reported
// as a reparse point, a link to a folder as a folder too, like a junction.
uint32_t AttributesOf(const struct stat& status, bool linkToFolder) {
  // A link's own mode bits are not read, so a link is never read-only.
  if (S_ISLNK(status.st_mode)) {
    return kAttributeReparsePoint | (linkToFolder ? uint32_t{kAttributeDirectory} : uint32_t{0});
  }
  uint32_t attributes = 0;
  if (S_ISDIR(status.st_mode)) attributes |= kAttributeDirectory;
  // Only the owner's write bit decides read-only; group and other bits play no part.
  if (!(status.st_mode & S_IWUSR)) attributes |= kAttributeReadOnly;
  // NORMAL is reported only when no other attribute is set: a writable regular file gives
  // kAttributeNormal, a read-only one only kAttributeReadOnly.
  return attributes ? attributes : kAttributeNormal;
}

bool PointsAtFolder(const std::string& native) {
  struct stat target;
  // stat follows the link, so a dangling link or one to a file gives false.
  return stat(native.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
}

// Windows refuses to replace a read-only file; root on Linux would not.
bool IsReadOnlyFile(const std::string& native) {
  struct stat status;
  return stat(native.c_str(), &status) == 0 && S_ISREG(status.st_mode) && !(status.st_mode & S_IWUSR);
}

bool WriteAll(int fd, const void* data, size_t size) {
  auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that moves no bytes counts as failure, so the loop cannot spin on it forever.
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

class PosixWritableFile : public WritableFile {
 public:
  explicit PosixWritableFile(FileDescriptor fd) : fd_(std::move(fd)) {}
  bool Write(const void* data, size_t size) override { return WriteAll(fd_.get(), data, size); }

 private:
  FileDescriptor fd_;
};

class PosixReadableFile : public ReadableFile {
 public:
  explicit PosixReadableFile(FileDescriptor fd) : fd_(std::move(fd)) {}
  uint64_t Size() override {
    struct stat status;
    // A failed fstat reads as size 0, the same as an empty file.
    return fstat(fd_.get(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
  }
  bool ReadAt(uint64_t offset, void* data, size_t size) override {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
      // pread leaves the file offset alone, so reads at different offsets do not depend on one
      // another's order.
      ssize_t got = pread(fd_.get(), bytes, size, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      bytes += got;
      size -= static_cast<size_t>(got);
      offset += static_cast<uint64_t>(got);
    }
    return true;
  }

 private:
  FileDescriptor fd_;
};

// Windows opens no folder as a file.
std::unique_ptr<ReadableFile> ReadableIfFile(FileDescriptor fd, Text* systemMessage) {
  struct stat status;
  // A failed fstat is reported as EISDIR too.
  if (fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
    *systemMessage = SystemMessage(EISDIR);
    return nullptr;
  }
  return std::make_unique<PosixReadableFile>(std::move(fd));
}

// A folder by its descriptor: every name is looked up with openat and
// friends relative to it, and O_NOFOLLOW keeps a link from being entered.
class PosixOpenFolder : public OpenFolder {
 public:
  explicit PosixOpenFolder(FileDescriptor fd) : fd_(std::move(fd)) {}

  std::vector<FolderEntry> List() override {
    std::vector<FolderEntry> entries;
    // A stream of its own, so that listing twice starts at the beginning twice.
    FileDescriptor copy(openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!copy.valid()) return entries;
    // fdopendir takes over the descriptor it is given and closedir closes it; reopening "."
    // instead of handing over fd_ keeps fd_ open for the lookups below.
    DirectoryStream dir(fdopendir(copy.get()));
    if (!dir.valid()) return entries;
    // Once the stream owns the descriptor, copy lets go of it, so it is closed once, by closedir.
    copy.release();
    while (dirent* entry = readdir(dir.get())) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      struct stat status;
      // An entry gone between readdir and fstatat is left out.
      if (fstatat(fd_.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      bool linkToFolder = false;
      if (S_ISLNK(status.st_mode)) {
        struct stat target;
        linkToFolder = fstatat(fd_.get(), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
      }
      // The inode number goes out as the entry's id, for OpenSubfolder to check.
      entries.push_back({FromUtf8(entry->d_name), AttributesOf(status, linkToFolder), status.st_ino});
    }
    return entries;
  }

  std::unique_ptr<OpenFolder> OpenSubfolder(const Text& name, uint64_t id) override {
    // O_NOFOLLOW makes a link of that name fail to open rather than be entered.
    FileDescriptor fd(openat(fd_.get(), ToUtf8(name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!fd.valid() || fstat(fd.get(), &status) != 0) return nullptr;
    // Id 0 skips the check; otherwise the folder opened must be the inode List reported, so one
    // put in its place since is refused.
    if (id != 0 && status.st_ino != id) return nullptr;
    return std::make_unique<PosixOpenFolder>(std::move(fd));
  }

  std::unique_ptr<OpenFolder> MakeSubfolder(const Text& name, FolderAccess access, Text* systemMessage) override {
    const std::string native = ToUtf8(name);
    const bool elevatedOnly = access == FolderAccess::kElevatedOnly;
    // mkdirat fails with EEXIST on a name already there, so no existing folder is taken over; 0700
    // shuts out group and others, while 0777 is cut by the umask.
    if (mkdirat(fd_.get(), native.c_str(), elevatedOnly ? 0700 : 0777) != 0) {
      *systemMessage = SystemMessage(errno);
      return nullptr;
    }
    FileDescriptor fd(openat(fd_.get(), native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    // Between making and opening, another program may have put its own
    // folder or a link there: what is opened must be ours.
    if (!fd.valid() || fstat(fd.get(), &status) != 0 || status.st_uid != geteuid() ||
        (elevatedOnly && (status.st_mode & 077) != 0)) {
      *systemMessage = SystemMessage(fd.valid() ? EEXIST : errno);
      return nullptr;
    }
    return std::make_unique<PosixOpenFolder>(std::move(fd));
  }

  std::unique_ptr<WritableFile> CreateNewFile(const Text& name, Text* systemMessage) override {
    // O_CREAT with O_EXCL fails if the name exists in any form, even as a dangling link.
    FileDescriptor fd(openat(fd_.get(), ToUtf8(name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                             0666));
    if (!fd.valid()) {
      *systemMessage = SystemMessage(errno);
      return nullptr;
    }
    return std::make_unique<PosixWritableFile>(std::move(fd));
  }

  std::unique_ptr<ReadableFile> OpenFile(const Text& name, Text* systemMessage) override {
    FileDescriptor fd(openat(fd_.get(), ToUtf8(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
      *systemMessage = SystemMessage(errno);
      return nullptr;
    }
    return ReadableIfFile(std::move(fd), systemMessage);
  }

  // Deleting needs no write permission on the entry itself here, so the
  // read-only mark needs no clearing.
  bool Remove(const Text& name) override {
    const std::string native = ToUtf8(name);
    struct stat status;
    // The entry is examined without following a link, so a link is removed itself, never its
    // target; a folder needs AT_REMOVEDIR and goes only when empty.
    if (fstatat(fd_.get(), native.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return unlinkat(fd_.get(), native.c_str(), S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) == 0;
  }

 private:
  FileDescriptor fd_;
};

}  // namespace

uint32_t PosixFileSystem::Attributes(const Text& path) {
  std::string native = NativePath(path);
  struct stat status;
  // lstat describes a link itself; a missing entry gives kInvalidAttributes.
  if (lstat(native.c_str(), &status) != 0) return kInvalidAttributes;
  return AttributesOf(status, S_ISLNK(status.st_mode) && PointsAtFolder(native));
}

bool PosixFileSystem::SetAttributes(const Text& path, uint32_t attributes) {
  std::string native = NativePath(path);
  struct stat status;
  if (lstat(native.c_str(), &status) != 0) return false;
  // A link has no permissions of its own, and chmod would change its target.
  if (S_ISLNK(status.st_mode)) return true;
  // Keeps the setuid, setgid and sticky bits along with the permissions.
  mode_t mode = status.st_mode & 07777;
  // Setting read-only clears all three write bits, and clearing it adds back only the owner's:
  // 0664 becomes 0444, then 0644.
  mode = (attributes & kAttributeReadOnly) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  return chmod(native.c_str(), mode) == 0;
}

bool PosixFileSystem::MakeFolder(const Text& path, Text* systemMessage) {
  // The umask trims 0777 as usual.
  if (mkdir(NativePath(path).c_str(), 0777) == 0) return true;
  if (systemMessage) *systemMessage = SystemMessage(errno);
  return false;
}

bool PosixFileSystem::RemoveFolder(const Text& path) {
  std::string native = NativePath(path);
  struct stat status;
  // lstat judges a link by itself: one to a folder is unlinked, one to a file or a dangling one is
  // refused, and rmdir takes only an empty folder.
  if (lstat(native.c_str(), &status) != 0) return false;
  // A link to a folder goes as a junction goes on Windows: the link itself.
  if (S_ISLNK(status.st_mode)) return PointsAtFolder(native) && unlink(native.c_str()) == 0;
  return rmdir(native.c_str()) == 0;
}

bool PosixFileSystem::RemoveFile(const Text& path) {
  std::string native = NativePath(path);
  struct stat status;
  // Folders and links to folders are refused; a link to a file is removed itself, not its target.
  if (lstat(native.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  if (S_ISLNK(status.st_mode) && PointsAtFolder(native)) return false;
  return unlink(native.c_str()) == 0;
}

bool PosixFileSystem::Copy(const Text& from, const Text& to, bool failIfExists, Text* systemMessage) {
  auto fail = [systemMessage](int error) {
    if (systemMessage) *systemMessage = SystemMessage(error);
    return false;
  };
  std::string target = NativePath(to);
  // A read-only target is refused whether or not failIfExists is set, before the source is even
  // opened.
  if (IsReadOnlyFile(target)) return fail(EACCES);
  // Unlike the calls through an opened folder, open here follows links at both ends.
  FileDescriptor source(open(NativePath(from).c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return fail(errno);
  struct stat status;
  if (fstat(source.get(), &status) != 0) return fail(errno);
  if (!S_ISREG(status.st_mode)) return fail(EISDIR);
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
  // A new file takes the source's permission bits less the umask; an existing file that is
  // truncated keeps its own mode.
  FileDescriptor destination(open(target.c_str(), flags, status.st_mode & 0777));
  if (!destination.valid()) return fail(errno);
  static constexpr size_t kChunk = 1 << 16;
  std::string buffer(kChunk, '\0');
  for (;;) {
    ssize_t got = read(source.get(), buffer.data(), kChunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(errno);
    // read returning 0 marks the end of the source.
    if (got == 0) return true;
    // When write moved nothing, errno may still be 0, so EIO is reported then.
    if (!WriteAll(destination.get(), buffer.data(), static_cast<size_t>(got))) return fail(errno ? errno : EIO);
  }
}

std::vector<FolderEntry> PosixFileSystem::List(const Text& folder) {
  std::vector<FolderEntry> entries;
  // Entries listed by path are given no id, unlike those listed through an opened folder.
  const DirectoryStream dir(opendir(NativePath(folder).c_str()));
  if (!dir.valid()) return entries;
  while (dirent* entry = readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat status;
    if (fstatat(dirfd(dir.get()), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    bool linkToFolder = false;
    if (S_ISLNK(status.st_mode)) {
      struct stat target;
      linkToFolder = fstatat(dirfd(dir.get()), entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
    }
    entries.push_back({FromUtf8(entry->d_name), AttributesOf(status, linkToFolder)});
  }
  return entries;
}

std::unique_ptr<WritableFile> PosixFileSystem::Create(const Text& path, Text* systemMessage) {
  std::string native = NativePath(path);
  if (IsReadOnlyFile(native)) {
    *systemMessage = SystemMessage(EACCES);
    return nullptr;
  }
  // Follows links and truncates an existing file.
  FileDescriptor fd(open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    *systemMessage = SystemMessage(errno);
    return nullptr;
  }
  return std::make_unique<PosixWritableFile>(std::move(fd));
}

std::unique_ptr<ReadableFile> PosixFileSystem::OpenForReading(const Text& path, Text* systemMessage) {
  FileDescriptor fd(open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    *systemMessage = SystemMessage(errno);
    return nullptr;
  }
  return ReadableIfFile(std::move(fd), systemMessage);
}

std::unique_ptr<OpenFolder> PosixFileSystem::OpenFolderAt(const Text& path, Text* systemMessage) {
  // Links in the path, the last one included, are followed.
  FileDescriptor fd(open(NativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) {
    *systemMessage = SystemMessage(errno);
    return nullptr;
  }
  return std::make_unique<PosixOpenFolder>(std::move(fd));
}
