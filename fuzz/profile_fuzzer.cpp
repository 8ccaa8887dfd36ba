// Profile files come from disk, where anything may have been left: every read
// of any bytes, in either encoding, must stay inside the caller's buffer and
// end it as the Windows call does, and a value written into any file must read
// back exactly while the file's other keys keep theirs.
//
// Input: a flags byte, three names (section, key, value), two buffer sizes,
// then the file's bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "platform/profile_engine.h"
#include "platform/text.h"

namespace {

// A broken rule names itself before the abort that libFuzzer reports.
struct File {
  std::string bytes;
  unsigned codePage;
  bool Utf16() const { return bytes.starts_with("\xFF\xFE"); }
};

// A buffer of exactly the size asked for, so that a unit written past it trips
// AddressSanitizer; it starts full of a marker that no answer holds.
struct Buffer {
  explicit Buffer(uint32_t size) : units(new char16_t[size == 0 ? 1 : size]), size(size) {
    std::fill_n(units.get(), size == 0 ? 1 : size, u'\xCCCC');
  }
  std::unique_ptr<char16_t[]> units;
  uint32_t size;
};

const char16_t* Pointer(const std::optional<Text>& text) { return text ? text->c_str() : nullptr; }

// A value read through a buffer of the given size: never more than size - 1
// units, and a NUL after them.
Text ReadValue(const File& file, const Text& section, const Text& key, const std::optional<Text>& fallback,
               uint32_t size) {
  Buffer buffer(size);
  uint32_t count = ProfileRead(file.bytes, file.codePage, section.c_str(), key.c_str(), Pointer(fallback),
                               buffer.units.get(), size);
  if (size == 0) {
    Check(count == 0 && buffer.units[0] == u'\xCCCC');
    return Text();
  }
  Check(count < size && buffer.units[count] == u'\0');
  return Text(buffer.units.get(), count);
}

// A list (section names, or the key names of a section) through a buffer of
// the given size: at most size - 2 units, then two NULs.
Text ReadList(const File& file, const std::optional<Text>& section, uint32_t size) {
  Buffer buffer(size);
  uint32_t count = ProfileRead(file.bytes, file.codePage, Pointer(section), nullptr, nullptr, buffer.units.get(), size);
  if (size == 0) {
    Check(count == 0 && buffer.units[0] == u'\xCCCC');
    return Text();
  }
  if (size == 1) {
    Check(count == 0 && buffer.units[0] == u'\0');
    return Text();
  }
  // A whole list's last name brings its own NUL; a cut one gets a second.
  Check(count <= size - 2 && buffer.units[count] == u'\0');
  Check(count == 0 || buffer.units[count - 1] == u'\0' || buffer.units[count + 1] == u'\0');
  return Text(buffer.units.get(), count);
}

// The whole list, the buffer grown as a caller must grow it.
Text FullList(const File& file, const std::optional<Text>& section) {
  for (uint32_t size = 16;; size *= 2) {
    Text list = ReadList(file, section, size);
    if (list.size() < size - 2) return list;
    Check(size < (1u << 24));
  }
}

// Whether a file's text holds a NUL unit, which cuts a listed name in two.
bool HoldsNul(const File& file) {
  if (!file.Utf16()) return file.bytes.find('\0') != std::string::npos;
  // A stray last byte is a unit of its own.
  for (size_t at = 2; at < file.bytes.size(); at += 2) {
    if (file.bytes[at] == '\0' && (at + 1 == file.bytes.size() || file.bytes[at + 1] == '\0')) return true;
  }
  return false;
}

// The names of a full list, each ended by its NUL; none is empty unless a
// NUL inside a name cut it.
std::vector<Text> Names(const File& file, const Text& list) {
  std::vector<Text> names;
  if (list.empty()) return names;
  Check(list.back() == u'\0');
  bool nul = HoldsNul(file);
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find(u'\0', at);
    Check(end > at || nul);
    names.emplace_back(list, at, end - at);
    at = end + 1;
  }
  return names;
}

// A cut buffer holds the start of what a large one holds.
void CheckCuts(const File& file, const Text& section, const Text& key, const std::optional<Text>& fallback,
               uint32_t small) {
  uint32_t large = static_cast<uint32_t>(std::max(file.bytes.size(), fallback ? fallback->size() : 0) + 2);
  Text whole = ReadValue(file, section, key, fallback, large);
  Text cut = ReadValue(file, section, key, fallback, small);
  Check(cut == whole.substr(0, small == 0 ? 0 : std::min<size_t>(whole.size(), small - 1)));

  for (const std::optional<Text>& listed : {std::optional<Text>(), std::optional<Text>(section)}) {
    Text full = FullList(file, listed);
    Names(file, full);
    Text part = ReadList(file, listed, small);
    if (small < 2) continue;
    if (full.size() + 2 <= small) {
      Check(part == full);
    } else {
      Check(part == full.substr(0, small - 2));
    }
  }
}

// Profile names ignore letter case. Two names that might be the same name for
// the engine: each pair of units equal, or a letter-case distance apart. Wider
// than any case rule, so that it only ever excuses, never condemns.
bool MaybeSame(TextView a, TextView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    int distance = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    if (distance != 0 && distance != 1 && distance != 0x20 && distance != 0x50) return false;
  }
  return true;
}

bool Among(const std::vector<Text>& names, TextView name, bool exact) {
  return std::any_of(names.begin(), names.end(),
                     [&](const Text& n) { return exact ? n == name : MaybeSame(n, name); });
}

// A name added by a write: the list gains it at its end, or stays as it was
// when the file held that name already.
void CheckAdded(const std::vector<Text>& before, const std::vector<Text>& after, const Text& name) {
  std::vector<Text> grown = before;
  grown.push_back(name);
  if (Among(before, name, true)) {
    Check(after == before);
  } else if (!Among(before, name, false)) {
    Check(after == grown);
  } else {
    Check(after == before || after == grown);
  }
}

// A name removed by a write: one entry of that name goes, none after an
// entry that is exactly that name; nothing goes when the file held no such name.
void CheckRemoved(const std::vector<Text>& before, const std::vector<Text>& after, const Text& name) {
  if (after == before) {
    Check(!Among(before, name, true));
    return;
  }
  bool removed = false;
  for (size_t i = 0; i < before.size() && !removed; ++i) {
    if (!MaybeSame(before[i], name)) continue;
    std::vector<Text> less = before;
    less.erase(less.begin() + i);
    removed = less == after;
    if (before[i] == name) break;
  }
  Check(removed);
}

bool IsBlankOrControl(char16_t c) { return c <= u' '; }

// Text that a profile line holds unchanged: nothing that ends a line, no
// blanks at either end (they are trimmed), and for names nothing that would
// make the line a section or split it at "=".
bool Usable(const Text& text, bool name) {
  if (text.empty()) return !name;
  if (text.find_first_of(u"\r\n", 0, 3) != Text::npos) return false;  // the NUL too
  if (IsBlankOrControl(text.front()) || IsBlankOrControl(text.back())) return false;
  if (name) return text.find_first_of(u"[]=") == Text::npos && text.front() != u';';
  // One pair of matching quotes around a value is not part of it.
  return !(text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front());
}

// Letters of both cases that the code page holds beside ASCII, so that a name
// written in one case can meet a file's name in the other.
const Text& Letters(unsigned codePage) {
  static const Text k1252 = u"éÉöÖœŒ€ÿŸßÞþ";
  static const Text k936 = u"支持安装已文件号αΑωΩжЖЁёяЯ";
  return codePage == 936 ? k936 : k1252;
}

bool Spelled(const Text& text, unsigned codePage) {
  return std::all_of(text.begin(), text.end(), [&](char16_t c) {
    return (c >= u' ' && c <= u'~') || Letters(codePage).find(c) != Text::npos;
  });
}

// Input bytes as text: raw UTF-16 units for a UTF-16 file, which holds any
// unit; for an ANSI file printable ASCII as it stands and any other byte one
// of the code page's letters.
Text Decode(const std::string& raw, const File& file) {
  if (file.Utf16()) return FromUtf16Le(raw);
  Text text;
  const Text& letters = Letters(file.codePage);
  for (char c : raw) text += c >= ' ' && c <= '~' ? static_cast<char16_t>(c) : letters[static_cast<unsigned char>(c) % letters.size()];
  return text;
}

struct Pair {
  Text section, key, value;
};

// Every value that the file's sections and keys read, up to a bound.
std::vector<Pair> Values(const File& file, uint32_t size) {
  std::vector<Pair> pairs;
  for (const Text& section : Names(file, FullList(file, std::nullopt))) {
    for (const Text& key : Names(file, FullList(file, section))) {
      if (pairs.size() == 64) return pairs;
      pairs.push_back({section, key, ReadValue(file, section, key, u"\x1", size)});
    }
  }
  return pairs;
}

void CheckOthersKept(const std::vector<Pair>& before, const File& after, uint32_t size, const Text& section,
                     const std::optional<Text>& key) {
  for (const Pair& pair : before) {
    if (MaybeSame(pair.section, section) && (!key || MaybeSame(pair.key, *key))) continue;
    Check(ReadValue(after, pair.section, pair.key, u"\x1", size) == pair.value);
  }
}

enum class Op { kSet, kDelete, kErase };

void CheckWrite(const File& file, Op op, const Text& section, const Text& key, const Text& value) {
  uint32_t size = static_cast<uint32_t>(file.bytes.size() + value.size() + 2);
  bool nul = HoldsNul(file);
  std::vector<Text> sectionsBefore = Names(file, FullList(file, std::nullopt));
  std::vector<Text> keysBefore = Names(file, FullList(file, section));
  std::vector<Pair> valuesBefore = nul ? std::vector<Pair>() : Values(file, size);

  File after = file;
  ProfileWrite(&after.bytes, file.codePage, section.c_str(), op == Op::kErase ? nullptr : key.c_str(),
               op == Op::kSet ? value.c_str() : nullptr);
  Check(after.Utf16() == file.Utf16() || (file.bytes.empty() && !after.Utf16()));
  std::vector<Text> sectionsAfter = Names(after, FullList(after, std::nullopt));
  std::vector<Text> keysAfter = Names(after, FullList(after, section));

  switch (op) {
    case Op::kSet: {
      Check(ReadValue(after, section, key, u"\x1", size) == value);
      File again = after;
      ProfileWrite(&again.bytes, file.codePage, section.c_str(), key.c_str(), value.c_str());
      Check(again.bytes == after.bytes);
      if (nul) break;
      CheckAdded(sectionsBefore, sectionsAfter, section);
      CheckAdded(keysBefore, keysAfter, key);
      CheckOthersKept(valuesBefore, after, size, section, key);
      break;
    }
    case Op::kDelete:
      if (keysBefore.empty()) Check(after.bytes == file.bytes);
      if (nul) break;
      Check(sectionsAfter == sectionsBefore);
      CheckRemoved(keysBefore, keysAfter, key);
      CheckOthersKept(valuesBefore, after, size, section, key);
      break;
    case Op::kErase:
      if (nul) break;
      CheckRemoved(sectionsBefore, sectionsAfter, section);
      CheckOthersKept(valuesBefore, after, size, section, std::nullopt);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  uint8_t flags = input.ConsumeIntegral<uint8_t>();
  std::string rawSection = input.ConsumeRandomLengthString(32);
  std::string rawKey = input.ConsumeRandomLengthString(32);
  std::string rawValue = input.ConsumeRandomLengthString(64);
  uint32_t small = input.ConsumeIntegralInRange<uint32_t>(0, 40);
  File file{(flags & 1 ? "\xFF\xFE" : "") + input.ConsumeRemainingBytesAsString(), flags & 2 ? 936u : 1252u};

  Text section = Decode(rawSection, file);
  Text key = Decode(rawKey, file);
  Text value = Decode(rawValue, file);
  std::optional<Text> fallback;
  if (flags & 4) fallback = value;

  CheckCuts(file, section, key, fallback, small);
  // The names the file itself holds are the ones that find something.
  std::vector<Text> sections = Names(file, FullList(file, std::nullopt));
  if (!sections.empty()) {
    const Text& listed = sections[flags % sections.size()];
    CheckCuts(file, listed, key, fallback, small);
    std::vector<Text> keys = Names(file, FullList(file, listed));
    if (!keys.empty()) {
      const Text& listedKey = keys[rawKey.size() % keys.size()];
      CheckCuts(file, listed, listedKey, fallback, small);
      // A listed key is found: two fallbacks give the same answer.
      if (!HoldsNul(file)) {
        Check(ReadValue(file, listed, listedKey, u"\x1", 4096) == ReadValue(file, listed, listedKey, u"\x2", 4096));
      }
      if (flags & 8) key = listedKey;
    }
    if (flags & 16) section = listed;
  }

  // An ANSI file holds only what its code page can spell; a name taken from
  // the file may hold more (bytes the code page leaves undefined), which is
  // harmless only for a section that is there already, named whole.
  auto spelled = [&](const Text& text) { return file.Utf16() || Spelled(text, file.codePage); };
  bool sectionThere = (flags & 16) && !sections.empty() && !HoldsNul(file);
  if ((spelled(section) || sectionThere) && spelled(key) && Usable(section, true) && Usable(key, true) &&
      Usable(value, false)) {
    CheckWrite(file, static_cast<Op>((flags >> 5) % 3), section, key, value);
  }
  return 0;
}
