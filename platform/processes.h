// The running processes, as a Toolhelp snapshot lists them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text.h"

struct ProcessEntry {
  uint32_t id;
  Text exeFile;  // szExeFile: a bare file name, or a name with a path
};

// A process held open: its identifier cannot go to another program while it
// is held, so ending it later ends this very process.
class RunningProcess {
 public:
  virtual ~RunningProcess() = default;
  // TerminateProcess with exit code 0; false when it was refused.
  virtual bool Terminate() = 0;
};

class Processes {
 public:
  virtual ~Processes() = default;
  // False when no snapshot can be taken.
  virtual bool Snapshot(std::vector<ProcessEntry>* entries) = 0;
  // Whether the process runs in this program's session (ProcessIdToSessionId);
  // false when either session cannot be told.
  virtual bool InThisSession(uint32_t id) = 0;
  // Opens the process with the right to end it; null when it cannot be opened.
  virtual std::unique_ptr<RunningProcess> Open(uint32_t id) = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};
