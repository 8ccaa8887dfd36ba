/*
 * Classifies a path as absolute when it starts with a drive and slash or names a server and share.
 */
#include "platform/absolute_path.h"

namespace {

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsSlash(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool IsAbsolutePath(TextView path) {
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == u':' && IsSlash(path[2])) return true;
  if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) {
    // A server and a share, each named.
    size_t server = 2;
    while (server < path.size() && !IsSlash(path[server])) ++server;
    // "\\srv\share" is absolute; "\\srv" (no share) and "\\\share" (empty server) are not.
    return server > 2 && server + 1 < path.size() && !IsSlash(path[server + 1]);
  }
#ifndef _WIN32
  if (!path.empty() && path[0] == u'/') return true;
#endif
  return false;
}
