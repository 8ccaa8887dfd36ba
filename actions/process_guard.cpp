#include "actions/process_guard.h"

#include <vector>

namespace {

const Text kHostExecutable = u"CorelDRW.exe";
const Text kQuestion = u"CorelDraw运行中，将关闭CDR进程！";
const Text kTitle = u"提示";
constexpr uint32_t kWaitAfterTermination = 1000;

char16_t FoldAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit; }

bool SameName(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// The executable field holds a bare file name or a name with a path; either form matches.
bool ExeFileMatches(TextView exeFile, TextView name) {
  size_t folderEnd = exeFile.find_last_of(u"\\:");
  TextView fileName = folderEnd == TextView::npos ? exeFile : exeFile.substr(folderEnd + 1);
  return SameName(fileName, name) || SameName(exeFile, name);
}

// The process was found before the question and the answer may have come much
// later: by then it may have exited and its identifier gone to another program.
bool StillRunsAs(Processes& processes, uint32_t id, const Text& name) {
  std::vector<ProcessEntry> entries;
  if (!processes.Snapshot(&entries)) return false;
  for (const ProcessEntry& entry : entries) {
    if (entry.id == id && ExeFileMatches(entry.exeFile, name)) return true;
  }
  return false;
}

}  // namespace

bool FindProcessByName(Processes& processes, const Text& name, uint32_t* id) {
  *id = 0;
  bool found = false;
  std::vector<ProcessEntry> entries;
  if (!processes.Snapshot(&entries)) return false;
  for (const ProcessEntry& entry : entries) {
    if (ExeFileMatches(entry.exeFile, name)) {
      found = true;
      *id = entry.id;
    }
  }
  return found;
}

GuardResult HostProcessGuard(Processes& processes, FormView& owner) {
  for (;;) {
    uint32_t id = 0;
    if (!FindProcessByName(processes, kHostExecutable, &id)) return GuardResult::kGoOn;
    if (owner.MessageBox(kQuestion, kTitle, kMbOkCancel | kMbIconInformation) != kIdOk) {
      return GuardResult::kAbandoned;
    }
    if (StillRunsAs(processes, id, kHostExecutable)) processes.Terminate(id);
    processes.Sleep(kWaitAfterTermination);
  }
}
