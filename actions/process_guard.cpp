#include "actions/process_guard.h"

#include <vector>

namespace {

const Text kHostExecutable = u"CorelDRW.exe";
const Text kQuestion = u"CorelDraw运行中，将关闭CDR进程！";
const Text kCannotClose = u"CorelDraw运行中，安装程序无法关闭CDR进程，请先保存并关闭CorelDraw后重试！";
constexpr uint32_t kWaitAfterTermination = 1000;

// The executable field holds a bare file name or a name with a path; either form matches.
bool ExeFileMatches(TextView exeFile, TextView name) {
  size_t folderEnd = exeFile.find_last_of(u"\\:");
  TextView fileName = folderEnd == TextView::npos ? exeFile : exeFile.substr(folderEnd + 1);
  return SameIgnoringAsciiCase(fileName, name) || SameIgnoringAsciiCase(exeFile, name);
}

// The last match in list order, among the processes that accept filter.
template <typename Filter>
bool FindMatching(Processes& processes, const Text& name, uint32_t* id, Filter filter) {
  *id = 0;
  bool found = false;
  std::vector<ProcessEntry> entries;
  if (!processes.Snapshot(&entries)) return false;
  for (const ProcessEntry& entry : entries) {
    if (ExeFileMatches(entry.exeFile, name) && filter(entry.id)) {
      found = true;
      *id = entry.id;
    }
  }
  return found;
}

// The snapshot was taken before the process was opened: in between it may
// have exited and its identifier gone to another program. Once it is held,
// the identifier stays its own, so a match now is the host.
bool StillRunsAs(Processes& processes, uint32_t id, const Text& name) {
  std::vector<ProcessEntry> entries;
  if (!processes.Snapshot(&entries)) return false;
  for (const ProcessEntry& entry : entries) {
    if (entry.id == id && ExeFileMatches(entry.exeFile, name)) return true;
  }
  return false;
}

GuardResult ReportCannotClose(InstallerView& owner) {
  owner.MessageBox(kCannotClose, kMessageTitle, kMbOk | kMbIconInformation);
  return GuardResult::kAbandoned;
}

}  // namespace

bool FindProcessByName(Processes& processes, const Text& name, uint32_t* id) {
  return FindMatching(processes, name, id, [](uint32_t) { return true; });
}

GuardResult HostProcessGuard(Processes& processes, InstallerView& owner) {
  for (;;) {
    uint32_t id = 0;
    // A host in another session belongs to a user who is not asked here.
    if (!FindMatching(processes, kHostExecutable, &id, [&](uint32_t candidate) { return processes.InThisSession(candidate); })) {
      return GuardResult::kGoOn;
    }
    std::unique_ptr<RunningProcess> host = processes.Open(id);
    if (!StillRunsAs(processes, id, kHostExecutable)) continue;
    // A host that cannot be opened cannot be ended either: asking again and
    // again would never end, so the user hears it once and closes it.
    if (!host) return ReportCannotClose(owner);
    if (owner.MessageBox(kQuestion, kMessageTitle, kMbOkCancel | kMbIconInformation) != kIdOk) {
      return GuardResult::kAbandoned;
    }
    // Ending a host that the user closed meanwhile fails harmlessly.
    if (!host->Terminate() && StillRunsAs(processes, id, kHostExecutable)) return ReportCannotClose(owner);
    processes.Sleep(kWaitAfterTermination);
  }
}
