#include "package/entry_name.h"

#include "platform/error.h"

namespace {

// MAX_PATH less its terminating NUL: a longer name cannot be a Windows path
// anywhere, whatever folder it is unpacked into.
constexpr size_t kLongestName = 259;
// Far deeper than any package needs, and shallow enough that walking it costs nothing.
constexpr size_t kMostParts = 64;

Text Decimal(size_t number) {
  Text digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + number % 10));
    number /= 10;
  } while (number != 0);
  return digits;
}

[[noreturn]] void Refuse(const Text& name, TextView why) {
  Raise(u"The package entry \"" + name + u"\" cannot be unpacked: " + Text(why) + u".");
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

bool IsForbidden(char16_t c) {
  return c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*';
}

// Windows opens a device for these names whatever extension follows, and
// ignores spaces before the extension.
bool IsDeviceName(TextView part) {
  TextView base = part.substr(0, part.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  for (TextView device : {u"CON", u"PRN", u"AUX", u"NUL"}) {
    if (SameIgnoringAsciiCase(base, device)) return true;
  }
  const TextView prefix = base.substr(0, 3);
  if (base.size() == 4 && (SameIgnoringAsciiCase(prefix, u"COM") || SameIgnoringAsciiCase(prefix, u"LPT"))) {
    char16_t digit = base[3];
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
  }
  return false;
}

}  // namespace

void CheckEntryName(const Text& name) {
  if (name.empty()) Refuse(name, u"its name is empty");
  if (name.size() > kLongestName) {
    // The name itself would make the message as unreadable as the path.
    Raise(u"A package entry cannot be unpacked: its name, beginning \"" + name.substr(0, 40) + u"\", is " +
          Decimal(name.size()) + u" characters long, longer than the 259 a Windows path may have.");
  }
  size_t parts = 1;
  for (size_t at = 0; at + 1 < name.size(); ++at) {
    if (IsSeparator(name[at])) ++parts;
  }
  if (parts > kMostParts) {
    Refuse(name, u"its name has " + Decimal(parts) + u" folder levels, more than the 64 a package may have");
  }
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
