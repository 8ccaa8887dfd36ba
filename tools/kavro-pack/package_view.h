// A package as lint and build see it: its files, its install.ini and what
// was found wrong while reading it, from a folder or from an archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kavro-pack/native_files.h"

struct Finding {
  enum Kind { kError, kWarning } kind;
  Text message;
};

struct PackageFile {
  Text name;      // "/" between folders, as the archive spells it
  uint64_t size;
  fs::path path;  // on disk, for a folder's files
};

struct PackageView {
  Text label;     // the folder or file as the user named it
  bool archived = false;
  bool configOnly = false;  // only an install.ini was given: no package files to check
  std::vector<PackageFile> files;  // what goes (or went) into the archive
  std::optional<std::string> config;  // the bytes of install.ini
  Text configName;  // the name under which the package holds it
  std::vector<Finding> findings;
};

// Walks a package folder without ever following a link. Files whose names
// the installer would refuse, links, empty folders and other misfits become
// findings; the files that can be packed are listed in archive order.
PackageView ScanFolder(const fs::path& folder);

// An install.ini on its own, without its package.
PackageView ReadConfigFile(const fs::path& file);

// The name under which the installer looks for its configuration, ignoring case as Windows does.
bool IsConfigName(const Text& name);
