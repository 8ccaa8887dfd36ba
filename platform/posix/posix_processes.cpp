/*
 * Lists the machine's processes by walking the numeric folders of /proc, leaving out zombies and
 * naming each by the file name its exe link points to, or by its comm file when that link cannot
 * be read. Session checks compare the sessionid files of this process and the other one. Open
 * holds a process by a pidfd, and Terminate sends SIGKILL through that descriptor, so a process
 * must be opened before it can be ended. Sleep waits the full time even when signals interrupt it.
 */
#include "platform/posix/posix_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/posix/file_descriptor.h"

namespace {

// One read of at most 512 bytes, so longer content is cut short; an empty file gives an empty
// string and true.
bool ReadSmallFile(const std::string& path, std::string* content) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  char buffer[512];
  ssize_t size = read(fd.get(), buffer, sizeof(buffer));
  if (size < 0) return false;
  content->assign(buffer, static_cast<size_t>(size));
  return true;
}

// The state letter follows the command name, which is in parentheses and may itself hold ")".
bool IsZombie(const std::string& folder) {
  std::string stat;
  if (!ReadSmallFile(folder + "/stat", &stat)) return false;
  size_t close = stat.rfind(')');
  // Skipping ") " after the last parenthesis lands on the state letter; "7 (a)b) Z" finds the
  // second ')' and then 'Z'.
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

std::string ExecutableName(const std::string& folder) {
  char target[4096];
  // readlink writes no NUL, so only length bytes are used.
  ssize_t length = readlink((folder + "/exe").c_str(), target, sizeof(target) - 1);
  if (length > 0) {
    std::string path(target, static_cast<size_t>(length));
    // With no '/', npos + 1 wraps to 0 and the whole target is kept.
    return path.substr(path.find_last_of('/') + 1);
  }
  std::string comm;
  if (!ReadSmallFile(folder + "/comm", &comm)) return {};
  // comm ends in a newline, which is no part of the name.
  if (!comm.empty() && comm.back() == '\n') comm.pop_back();
  return comm;
}

// A process by its descriptor: the signal reaches it and no process that
// took its identifier later.
class PosixRunningProcess : public RunningProcess {
 public:
  explicit PosixRunningProcess(FileDescriptor process) : process_(std::move(process)) {}
  bool Terminate() override { return syscall(SYS_pidfd_send_signal, process_.get(), SIGKILL, nullptr, 0) == 0; }

 private:
  FileDescriptor process_;
};

}  // namespace

bool PosixProcesses::Snapshot(std::vector<ProcessEntry>* entries) {
  entries->clear();
  DirectoryStream proc(opendir("/proc"));
  if (proc.get() == nullptr) return false;
  while (dirent* entry = readdir(proc.get())) {
    char* end = nullptr;
    unsigned long id = strtoul(entry->d_name, &end, 10);
    // Names such as ".", ".." and "self" leave end at the start or before a non-digit, and are
    // skipped along with identifiers wider than 32 bits.
    if (end == entry->d_name || *end != '\0' || id > 0xFFFFFFFFul) continue;
    std::string folder = std::string("/proc/") + entry->d_name;
    if (IsZombie(folder)) continue;
    entries->push_back({static_cast<uint32_t>(id), FromUtf8(ExecutableName(folder))});
  }
  return true;
}

bool PosixProcesses::InThisSession(uint32_t id) {
  std::string mine, theirs;
  return ReadSmallFile("/proc/self/sessionid", &mine) &&
         ReadSmallFile("/proc/" + std::to_string(id) + "/sessionid", &theirs) && mine == theirs;
}

std::unique_ptr<RunningProcess> PosixProcesses::Open(uint32_t id) {
  // Zero, or a value that turns negative as pid_t, names no single process.
  if (id == 0 || id > static_cast<uint32_t>(INT32_MAX)) return nullptr;
  FileDescriptor process(static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0)));
  if (!process.valid()) return nullptr;
  return std::make_unique<PosixRunningProcess>(std::move(process));
}

void PosixProcesses::Sleep(uint32_t milliseconds) {
  // 1500 ms becomes 1 second and 500000000 ns.
  timespec rest{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep stores the time still left in rest, so a retry after EINTR waits only for the
  // remainder; any other error ends the wait.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}
