// What a Windows path names before any file is touched: whether it stands on
// its own (a drive or a share), and whether it can climb out of a folder.
#pragma once

#include "platform/text.h"

// A drive letter, a colon and a backslash ("C:\..."), or a share ("\\server\share\...").
bool IsDriveOrSharePath(TextView path);

// A full path on the machine the program runs on: on Windows exactly the
// drive and share paths; elsewhere also a path from the file system's root.
bool IsAbsolutePath(TextView path);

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
