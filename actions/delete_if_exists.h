// Deleting one file that the install record names. The record lies in the
// user's own folder, so any program of the user can write into it: the path is
// only a request, checked against the hosts this start found.
#pragma once

#include "platform/file_system.h"
#include "platform/text.h"

enum class Removal {
  kDeleted,  // a file was there and is gone
  kAbsent,   // nothing to delete: no file there (a folder does not count)
  kRemains,  // the file is there and could not be deleted (held open, read-only)
  kRefused,  // the path is not one this installer may delete; nothing was touched
};

struct RemovalOutcome {
  Removal removal;
  Text reason;  // why, for kRemains and kRefused
};

// Deletes the file at path only when it is a full path without "..", lies
// inside installRoot (the install root of the host found at this start for the
// record key's edition) and, held open, still resolves inside it; the file is
// then deleted through that very handle.
RemovalOutcome DeleteIfExists(FileSystem& files, const Text& installRoot, const Text& path);
