#include "platform/posix/posix_profile_api.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/native_path.h"
#include "platform/profile_engine.h"
#include "platform/text.h"

namespace {

enum class FileState { kRead, kMissing, kUnreadable };

FileState ReadAll(const std::string& path, std::string* content) {
  const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return errno == ENOENT ? FileState::kMissing : FileState::kUnreadable;
  char chunk[4096];
  ssize_t got;
  while ((got = read(fd.get(), chunk, sizeof(chunk))) > 0) content->append(chunk, static_cast<size_t>(got));
  if (got == 0) return FileState::kRead;
  content->clear();
  return FileState::kUnreadable;
}

bool WriteAll(const std::string& path, const std::string& content) {
  FileDescriptor fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return false;
  size_t done = 0;
  while (done < content.size()) {
    ssize_t put = write(fd.get(), content.data() + done, content.size() - done);
    if (put <= 0) break;
    done += static_cast<size_t>(put);
  }
  // A write that only closing reports as failed (a full disk over NFS) is a failure too.
  return close(fd.release()) == 0 && done == content.size();
}

}  // namespace

uint32_t PosixProfileApi::GetString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                                       char16_t* buffer, uint32_t size, const char16_t* file) {
  std::string content;
  if (file) ReadAll(NativePath(file), &content);
  return ProfileRead(content, codePage_, section, key, fallback, buffer, size);
}

bool PosixProfileApi::WriteString(const char16_t* section, const char16_t* key, const char16_t* value,
                                     const char16_t* file) {
  // Without a section there is nothing to write (with all three null Windows
  // flushes its cache, and answers zero for that too).
  if (!section || !file) return false;
  std::string path = NativePath(file);
  std::string content;
  FileState state = ReadAll(path, &content);
  // A file that is there but cannot be read is never overwritten (a folder in its place, for one).
  if (state == FileState::kUnreadable) return false;
  std::string before = content;
  ProfileWrite(&content, codePage_, section, key, value);
  // Like Windows, a write that changes nothing still leaves a file behind.
  if (state == FileState::kRead && content == before) return true;
  return WriteAll(path, content);
}
