/*
 * Provides the packer's machine services over POSIX descriptors and stdio streams. Files are
 * opened with open() and then wrapped in a stream by StreamOver, which releases the descriptor
 * only once fdopen has taken it, so a failure still closes it. Paths pass through as UTF-8, and
 * the program's folder comes from /proc/self/exe.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/file_descriptor.h"
#include "tools/kavro-pack/native_files.h"

namespace {

Text SystemMessage(int error) { return FromUtf8(std::strerror(error)); }

// A stream that owns the descriptor from then on; null with the system's message.
FileHandle StreamOver(FileDescriptor fd, const char* mode, Text* systemMessage) {
  std::FILE* file = fdopen(fd.get(), mode);
  if (!file) {
    *systemMessage = SystemMessage(errno);
    return nullptr;
  }
  // Released only after fdopen succeeds; before that, FileDescriptor closes the descriptor when it
  // goes.
  fd.release();
  return FileHandle(file);
}

}  // namespace

Text Display(const fs::path& path) { return FromUtf8(path.string()); }
fs::path PathFrom(const Text& text) { return fs::path(ToUtf8(text)); }

bool IsLink(const fs::path& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

FileHandle OpenForReading(const fs::path& path, Text* systemMessage) {
  // O_NOFOLLOW makes the open fail with ELOOP when the final component is a symbolic link, and
  // that case gets its own message.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    *systemMessage = errno == ELOOP ? Text(u"it is a symbolic link, which is never followed") : SystemMessage(errno);
    return nullptr;
  }
  return StreamOver(std::move(fd), "rb", systemMessage);
}

FileHandle CreateForWriting(const fs::path& path, bool executable, Text* systemMessage) {
  // The requested mode is reduced by the process umask, so an executable output gets execute bits
  // only where the umask allows.
  FileDescriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, executable ? 0777 : 0666));
  if (!fd.valid()) {
    *systemMessage = SystemMessage(errno);
    return nullptr;
  }
  return StreamOver(std::move(fd), "w+b", systemMessage);
}

bool ReplaceWith(const fs::path& from, const fs::path& target, Text* systemMessage) {
  // rename replaces an existing target in one step when both paths are on the same file system.
  if (std::rename(from.c_str(), target.c_str()) == 0) return true;
  *systemMessage = SystemMessage(errno);
  return false;
}

bool SeekTo(std::FILE* file, uint64_t offset) { return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0; }
uint64_t TellOf(std::FILE* file) { return static_cast<uint64_t>(ftello(file)); }
bool Truncate(std::FILE* file, uint64_t size) {
  // Flushing first makes buffered writes land before the cut rather than after it.
  return std::fflush(file) == 0 && ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

fs::path OwnFolder() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  // An empty path is returned when the link cannot be read.
  return error ? fs::path() : self.parent_path();
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

void WriteText(std::FILE* stream, TextView text) {
  std::string utf8 = ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}
