// A process list held in memory: ending a process removes it unless it is
// marked as one that cannot be ended; waits are recorded, not slept.
#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/processes.h"

class FakeProcesses : public Processes {
 public:
  bool Snapshot(std::vector<ProcessEntry>* entries) override {
    *entries = running;
    return snapshotWorks;
  }
  bool InThisSession(uint32_t id) override { return !otherSession.count(id); }
  std::unique_ptr<RunningProcess> Open(uint32_t id) override {
    if (unopenable.count(id)) return nullptr;
    opened.push_back(id);
    for (const ProcessEntry& entry : running) {
      if (entry.id == id) return std::make_unique<Held>(*this, entry);
    }
    return nullptr;
  }
  void Sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }

  std::vector<ProcessEntry> running;
  std::set<uint32_t> otherSession;  // processes of another user's session
  std::set<uint32_t> unopenable;    // OpenProcess refused
  std::set<uint32_t> unkillable;    // TerminateProcess refused
  bool snapshotWorks = true;
  std::vector<uint32_t> opened;
  std::vector<uint32_t> terminated;  // ended successfully
  std::vector<uint32_t> sleeps;

 private:
  // Ends the process it was opened for and no other: an identifier that a
  // test hands to another program while the process is held is not reached.
  class Held : public RunningProcess {
   public:
    Held(FakeProcesses& processes, ProcessEntry process) : processes_(processes), process_(std::move(process)) {}
    bool Terminate() override {
      if (processes_.unkillable.count(process_.id)) return false;
      auto same = [this](const ProcessEntry& entry) {
        return entry.id == process_.id && entry.exeFile == process_.exeFile;
      };
      if (std::erase_if(processes_.running, same) == 0) return false;
      processes_.terminated.push_back(process_.id);
      return true;
    }

   private:
    FakeProcesses& processes_;
    ProcessEntry process_;
  };
};
