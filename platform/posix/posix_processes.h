// The running processes of this machine from /proc, held by process
// descriptors and ended with SIGKILL.
#pragma once

#include "platform/processes.h"

class PosixProcesses : public Processes {
 public:
  // exeFile is the file name of the process's executable, or its command name
  // where the executable cannot be read (another user's process). Zombies,
  // which have ended but not been reaped, are not listed.
  bool Snapshot(std::vector<ProcessEntry>* entries) override;
  // The login session (/proc/<id>/sessionid) stands for the Windows session.
  bool InThisSession(uint32_t id) override;
  std::unique_ptr<RunningProcess> Open(uint32_t id) override;
  void Sleep(uint32_t milliseconds) override;
};
