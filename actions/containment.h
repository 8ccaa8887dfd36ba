// Where the elevated installer may write and delete in a host's folder tree:
// inside the install root of the host found at this start, by the path as
// written and again by where the system resolves it, so that neither a tampered
// path nor a link or junction that a user put in a writable host tree can take
// a copy or a delete anywhere else.
#pragma once

#include "platform/file_system.h"
#include "platform/text.h"

// Why path may not be touched at all, judged from its text alone: it is not a
// full path, has a ".." part, or lies outside installRoot. Empty when it may.
Text RefusalByText(const Text& installRoot, const Text& path);

// Why the held entry may not be touched: it resolves outside the install root
// as the system resolves that root now, or the system cannot say where either
// lies. Empty when it may.
Text RefusalByFinalPath(FileSystem& files, const Text& installRoot, HeldEntry& held);
