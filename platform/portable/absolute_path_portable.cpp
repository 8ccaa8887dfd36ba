#include "platform/path_rules.h"

// A single leading backslash stands for the root of the file system here, as
// the portable services read every backslash as a slash.
bool IsAbsolutePath(TextView path) {
  return IsDriveOrSharePath(path) || (path.size() >= 2 && path[0] == u'\\' && path[1] != u'\\');
}
