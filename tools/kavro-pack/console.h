// What kavro-pack prints: results on stdout, findings and progress on stderr.
#pragma once

#include <cstdint>

#include "tools/kavro-pack/package_view.h"

void PrintLine(TextView line);
void PrintError(TextView line);
// "LABEL: error: ..." or "LABEL: warning: ..." on stderr.
void PrintFinding(const Text& label, const Finding& finding);

// A bar on stderr while a large package is packed, drawn only on a terminal.
class ProgressBar {
 public:
  explicit ProgressBar(uint64_t total);
  ~ProgressBar();
  void Advance(uint64_t bytes);

 private:
  void Draw();
  bool shown_;
  uint64_t total_;
  uint64_t done_ = 0;
  int drawn_ = -1;
};
