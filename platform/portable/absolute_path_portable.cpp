#include "platform/path_rules.h"

// A path from the file system's root counts too: the portable services read
// every backslash as a slash, so "\tmp\..." and "/tmp/..." both start there.
bool IsAbsolutePath(TextView path) {
  if (IsDriveOrSharePath(path)) return true;
  return path.size() >= 2 && (path[0] == u'/' || path[0] == u'\\') && path[1] != u'\\' && path[1] != u'/';
}
