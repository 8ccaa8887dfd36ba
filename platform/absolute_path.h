// Whether a path names one place whatever the current folder and drive are.
#pragma once

#include "platform/text.h"

// A drive with its backslash ("C:\...") or a share ("\\server\share\...").
// Off Windows, where each backslash stands for a slash, a path from "/" too.
bool IsAbsolutePath(TextView path);
