/*
 * Judges Windows paths from their text alone, before any file is opened: whether one starts at a
 * root or a drive, climbs to a parent folder, or lies in or names a given folder. Folder
 * comparisons work on a lowered copy with every slash turned into a backslash, so "C:/App" and
 * "c:\app" match.
 */
#include "platform/path_rules.h"

#include "platform/text_case.h"

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool IsLetter(char16_t unit) { return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'); }

// The same text with every separator a backslash and in lower case.
Text Comparable(TextView path) {
  Text text = LowerCase(path);
  for (char16_t& unit : text) {
    if (unit == u'/') unit = u'\\';
  }
  return text;
}

// Dots alone, two or more of them, with nothing but spaces after them.
bool ClimbsUp(TextView part) {
  size_t end = part.size();
  while (end > 0 && part[end - 1] == u' ') --end;
  // A single dot or an empty part is no climb: ". " trims to "." and gives false, while ".. "
  // trims to ".." and gives true.
  if (end < 2) return false;
  for (size_t i = 0; i < end; ++i) {
    if (part[i] != u'.') return false;
  }
  return true;
}

}  // namespace

bool IsRooted(TextView path) { return !path.empty() && IsSeparator(path[0]); }

bool HasDrive(TextView path) { return path.size() >= 2 && IsLetter(path[0]) && path[1] == u':'; }

bool HasParentPart(TextView path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (ClimbsUp(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

bool IsInsideFolder(TextView folder, TextView path) {
  Text base = Comparable(folder);
  if (base.empty()) return false;
  // The added backslash keeps "C:\App" from matching "C:\Apps\x": the base becomes "c:\app\", and
  // "c:\apps\x" does not start with it.
  if (base.back() != u'\\') base += u'\\';
  const Text candidate = Comparable(path);
  // Strictly longer, so "C:\App\" itself is not inside "C:\App".
  return candidate.size() > base.size() && candidate.compare(0, base.size(), base) == 0;
}

bool IsSameFolder(TextView one, TextView other) {
  Text a = Comparable(one);
  Text b = Comparable(other);
  if (!a.empty() && a.back() == u'\\') a.pop_back();
  if (!b.empty() && b.back() == u'\\') b.pop_back();
  // Two empty texts, or "" and "\", are never the same folder.
  return !a.empty() && a == b;
}
