// A process list held in memory: ending a process removes it unless it is
// marked as one that cannot be ended; waits are recorded, not slept.
#pragma once

#include <set>
#include <vector>

#include "platform/processes.h"

class FakeProcesses : public Processes {
 public:
  bool Snapshot(std::vector<ProcessEntry>* entries) override {
    *entries = running;
    return snapshotWorks;
  }
  void Terminate(uint32_t id) override {
    terminated.push_back(id);
    if (unkillable.count(id)) return;
    std::erase_if(running, [id](const ProcessEntry& entry) { return entry.id == id; });
  }
  void Sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }

  std::vector<ProcessEntry> running;
  std::set<uint32_t> unkillable;
  bool snapshotWorks = true;
  std::vector<uint32_t> terminated;
  std::vector<uint32_t> sleeps;
};
