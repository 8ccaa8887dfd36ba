// What a Windows path names before any file is touched: whether it leaves the
// folder it is joined to, and whether it lies below another.
#pragma once

#include "platform/text.h"

// Begins with a separator, so that Windows takes it from the root of the current drive.
bool IsRooted(TextView path);

// Names a drive ("C:" at its start), with or without a separator after it.
bool HasDrive(TextView path);

// Has a part between separators that Windows reads as the parent folder: ".."
// itself, or dots alone with spaces after them, which Windows trims away.
bool HasParentPart(TextView path);

// Whether path lies below folder; both are compared without regard to letter
// case, as Windows compares names. The folder itself does not count.
bool IsInsideFolder(TextView folder, TextView path);

// Whether both name the same folder, one trailing backslash aside, without regard to letter case.
bool IsSameFolder(TextView one, TextView other);
