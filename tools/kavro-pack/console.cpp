/*
 * Sends results to stdout and findings, errors and the progress bar to stderr. PrintError flushes
 * stdout first, so lines sharing a terminal appear in the order they were produced.
 */
#include "tools/kavro-pack/console.h"

namespace {
// Smaller packages are done before a bar would be worth reading.
constexpr uint64_t kBarThreshold = 16u << 20;
constexpr int kBarWidth = 40;
}  // namespace

void PrintLine(TextView line) { WriteText(stdout, Text(line) + u"\n"); }
void PrintError(TextView line) {
  std::fflush(stdout);
  WriteText(stderr, Text(line) + u"\n");
}

void PrintFinding(const Text& label, const Finding& finding) {
  PrintError(label + (finding.kind == Finding::kError ? u": error: " : u": warning: ") + finding.message);
}

ProgressBar::ProgressBar(uint64_t total) : shown_(total >= kBarThreshold && IsTerminal(stderr)), total_(total) {}

ProgressBar::~ProgressBar() {
  // Runs only if something was drawn. It blanks the line with 56 spaces, wider than the longest
  // bar ("packing [", 40 cells, "] 100%", 55 characters).
  if (shown_ && drawn_ >= 0) WriteText(stderr, u"\r" + Text(kBarWidth + 16, u' ') + u"\r");
}

void ProgressBar::Advance(uint64_t bytes) {
  done_ += bytes;
  if (shown_) Draw();
}

void ProgressBar::Draw() {
  int percent = total_ ? static_cast<int>(std::min<uint64_t>(done_, total_) * 100 / total_) : 100;
  // Redraws only when the whole percentage changes; at 37% the bar fills 37 * 40 / 100 = 14 cells.
  if (percent == drawn_) return;
  drawn_ = percent;
  int filled = percent * kBarWidth / 100;
  Text bar = u"\rpacking [" + Text(filled, u'#') + Text(kBarWidth - filled, u'.') + u"] " +
             FromUtf8(std::to_string(percent)) + u"%";
  WriteText(stderr, bar);
  std::fflush(stderr);
}
