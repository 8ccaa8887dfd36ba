// Reads a package as the installer would, on a chosen ANSI code page, and
// finds what would go wrong on a customer's machine before it ships.
#pragma once

#include <vector>

#include "tools/kavro-pack/package_view.h"

// Where Chinese Windows, for which packages are written, reads ANSI files.
constexpr unsigned kDefaultCodePage = 936;

struct LintResult {
  // The twelve editions in catalogue order, each with its plan under a sample install root.
  std::vector<Text> lines;
  std::vector<Finding> findings;

  int Count(Finding::Kind kind) const;
};

LintResult Lint(const PackageView& view, unsigned codePage);

// The same configuration as UTF-16LE with a byte-order mark, which Windows
// reads alike on every code page; ANSI text is decoded in the code page given.
std::string ToUtf16Config(const std::string& config, unsigned codePage);
bool IsUtf16Config(const std::string& config);
