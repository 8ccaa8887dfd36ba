#include "package/entry_name.h"

#include "platform/error.h"

namespace {

[[noreturn]] void Refuse(const Text& name, TextView why) {
  Raise(u"The package entry \"" + name + u"\" cannot be unpacked: " + Text(why) + u".");
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsForbidden(char16_t c) {
  return c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool SameLetters(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

// Windows opens a device for these names whatever extension follows, and
// ignores spaces before the extension.
bool IsDeviceName(TextView part) {
  TextView base = part.substr(0, part.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  for (TextView device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
    if (SameLetters(base, device)) return true;
  }
  if (base.size() == 4 && (SameLetters(base.substr(0, 3), u"COM") || SameLetters(base.substr(0, 3), u"LPT"))) {
    char16_t digit = base[3];
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
  }
  return false;
}

}  // namespace

void CheckEntryName(const Text& name) {
  if (name.empty()) Refuse(name, u"its name is empty");
  if (IsSeparator(name[0])) Refuse(name, u"its name is an absolute path");
  if (name.size() >= 2 && name[1] == u':') Refuse(name, u"its name starts with a drive");
  // A folder entry ends with one separator; that last, empty part is allowed.
  size_t end = IsSeparator(name.back()) ? name.size() - 1 : name.size();
  size_t begin = 0;
  while (begin <= end) {
    size_t stop = begin;
    while (stop < end && !IsSeparator(name[stop])) ++stop;
    TextView part = TextView(name).substr(begin, stop - begin);
    if (part.empty()) Refuse(name, u"its name has an empty folder name");
    if (part == u"..") Refuse(name, u"its name climbs out of the package folder");
    for (char16_t c : part) {
      if (IsForbidden(c)) Refuse(name, u"its name holds a character that Windows forbids in names");
    }
    if (part.back() == u'.' || part.back() == u' ') Refuse(name, u"a part of its name ends with a dot or a space");
    if (IsDeviceName(part)) Refuse(name, u"its name is that of a device");
    begin = stop + 1;
  }
}
