/*
 * On Windows, a path counts as absolute exactly when IsDriveOrSharePath accepts it.
 */
#include "platform/path_rules.h"

bool IsAbsolutePath(TextView path) { return IsDriveOrSharePath(path); }
