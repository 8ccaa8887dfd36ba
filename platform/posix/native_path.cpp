/*
 * Converts to UTF-8, then turns every backslash into a slash.
 */
#include "platform/posix/native_path.h"

#include <algorithm>

std::string NativePath(TextView path) {
  std::string native = ToUtf8(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}
