// The host stand-in on Linux: sleep copied under the host's name.
#include "tests/actions/host_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <filesystem>

#include "platform/posix/native_path.h"

namespace fs = std::filesystem;

namespace {
// Upper bound for WaitForEnd, which polls in 10 ms steps, so it makes at most 500 checks.
constexpr int kEndWaitMilliseconds = 5000;
}

// A pid of 0 means the copy or the spawn failed. reaped records that waitpid has already collected
// the child, so it is never waited on or killed again.
struct HostProcess::State {
  pid_t pid = 0;
  bool reaped = false;
};

HostProcess::HostProcess(const Text& folder) : state_(std::make_unique<State>()) {
  std::string target = NativePath(folder + u"CorelDRW.exe");
  std::error_code error;
  // A failed copy returns before spawning, leaving pid 0 and started() false.
  fs::copy_file("/bin/sleep", target, fs::copy_options::overwrite_existing, error);
  if (error) return;
  // sleep 60 keeps the copy alive well beyond any wait here. posix_spawn wants writable char*
  // arguments, hence the local arrays.
  char seconds[] = "60";
  char* argv[] = {target.data(), seconds, nullptr};
  if (posix_spawn(&state_->pid, target.c_str(), nullptr, nullptr, argv, environ) != 0) state_->pid = 0;
}

HostProcess::~HostProcess() {
  if (state_->pid == 0 || state_->reaped) return;
  // SIGKILL followed by a blocking waitpid, so the child is collected before the test goes on.
  kill(state_->pid, SIGKILL);
  waitpid(state_->pid, nullptr, 0);
}

bool HostProcess::started() const { return state_->pid != 0; }

bool HostProcess::Running() {
  if (state_->reaped) return false;
  // With WNOHANG, waitpid returns 0 only while the child still runs. Its pid on exit, or -1 on
  // error, both mark it reaped, so later calls return false without calling waitpid.
  if (waitpid(state_->pid, nullptr, WNOHANG) == 0) return true;
  state_->reaped = true;
  return false;
}

bool HostProcess::WaitForEnd() {
  for (int waited = 0; waited < kEndWaitMilliseconds; waited += 10) {
    if (!Running()) return true;
    timespec pause{0, 10 * 1000000L};
    nanosleep(&pause, nullptr);
  }
  return false;
}
