#include "platform/profile_engine.h"

#include <algorithm>
#include <vector>

#include "platform/code_page.h"
#include "platform/text.h"

namespace {

// One line of the file: its text, and its bytes as the file holds them.
struct Line {
  Text text;
  std::string body;  // the bytes of the text
  std::string end;   // the bytes of the line end; empty for a last line without one
};

struct Document {
  unsigned codePage;
  bool utf16;
  std::string mark;  // the byte-order mark of a UTF-16 file
  std::vector<Line> lines;
};

std::string Encode(const Document& document, TextView text) {
  return document.utf16 ? ToUtf16Le(text) : EncodeAnsi(text, document.codePage);
}

// Lines end at CR LF, at a lone CR or at a lone LF.
Document Parse(std::string_view file, unsigned codePage) {
  Document document{codePage, file.starts_with("\xFF\xFE"), {}, {}};
  const size_t width = document.utf16 ? 2 : 1;
  // A stray last byte of a UTF-16 file is read as a unit with a zero high
  // byte, as Windows's profile functions read it; left half a unit, it would
  // shift every line written after it by one byte.
  std::string padded;
  if (document.utf16 && file.size() % 2 != 0) {
    padded.assign(file.begin(), file.end()).push_back('\0');
    file = padded;
  }
  auto unit = [&](size_t at) -> char16_t {
    if (at + width > file.size()) return u'\0';
    unsigned char low = static_cast<unsigned char>(file[at]);
    return width == 1 ? low : static_cast<char16_t>(low | static_cast<unsigned char>(file[at + 1]) << 8);
  };
  size_t at = document.utf16 ? 2 : 0;
  document.mark = file.substr(0, at);
  while (at < file.size()) {
    size_t stop = at;
    while (stop + width <= file.size() && unit(stop) != u'\r' && unit(stop) != u'\n') stop += width;
    if (stop + width > file.size()) stop = file.size();
    size_t next = stop;
    if (unit(next) == u'\r') next += width;
    if (unit(next) == u'\n') next += width;
    std::string_view body = file.substr(at, stop - at);
    Text text = document.utf16 ? FromUtf16Le(body) : DecodeAnsi(body, codePage);
    document.lines.push_back({text, std::string(body), std::string(file.substr(stop, next - stop))});
    at = next;
  }
  return document;
}

std::string Serialize(const Document& document) {
  std::string file = document.mark;
  for (const Line& line : document.lines) file += line.body + line.end;
  return file;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\x1A'; }

TextView TrimRight(TextView text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

TextView Trim(TextView text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return TrimRight(text);
}

// Letter case as profile names ignore it: ASCII, Latin-1, Greek and Cyrillic letters.
char16_t Fold(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB) ||
      (c >= 0x410 && c <= 0x42F)) {
    return c + 0x20;
  }
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

bool SameName(TextView a, TextView b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Fold(x) == Fold(y);
         });
}

enum class Kind { kOther, kSection, kComment, kEntry };

struct Classified {
  Kind kind;
  TextView name;
  TextView value;
};

// "[name]" opens a section; ";" starts a comment; "name=value" is an entry.
// Any other line, "#" lines and lines without "=" among them, is no entry.
Classified Classify(const Text& line) {
  TextView text = Trim(line);
  if (text.starts_with(u'[')) {
    size_t close = text.rfind(u']');
    if (close != TextView::npos) return {Kind::kSection, Trim(text.substr(1, close - 1)), {}};
  }
  if (text.starts_with(u';')) return {Kind::kComment, {}, {}};
  size_t equals = text.find(u'=');
  if (equals == TextView::npos) return {Kind::kOther, {}, {}};
  return {Kind::kEntry, Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))};
}

// The header line of the first section so named; lines.size() when none.
size_t FindSection(const Document& document, TextView name) {
  for (size_t i = 0; i < document.lines.size(); ++i) {
    Classified line = Classify(document.lines[i].text);
    if (line.kind == Kind::kSection && SameName(line.name, name)) return i;
  }
  return document.lines.size();
}

// The line after the last line of the section whose header is at header.
size_t SectionEnd(const Document& document, size_t header) {
  size_t i = header + 1;
  while (i < document.lines.size() && Classify(document.lines[i].text).kind != Kind::kSection) ++i;
  return i;
}

// The first entry of that name in the section; the section's end when none.
size_t FindEntry(const Document& document, size_t header, TextView name) {
  size_t end = SectionEnd(document, header);
  for (size_t i = header + 1; i < end; ++i) {
    Classified line = Classify(document.lines[i].text);
    if (line.kind == Kind::kEntry && SameName(line.name, name)) return i;
  }
  return end;
}

// One pair of matching single or double quotes around a value is dropped.
TextView Unquote(TextView value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// A value: cut to size - 1 units and a NUL.
uint32_t CopyValue(TextView value, char16_t* buffer, uint32_t size) {
  uint32_t count = static_cast<uint32_t>(std::min<size_t>(value.size(), size - 1));
  std::copy_n(value.begin(), count, buffer);
  buffer[count] = u'\0';
  return count;
}

// Names, each ended by a NUL, the list ended by a second NUL. A list that does
// not fit is cut after size - 2 units, its last name cut short, and ended by two NULs.
uint32_t CopyList(const Text& list, char16_t* buffer, uint32_t size) {
  if (list.empty() || size < 2) {
    buffer[0] = u'\0';
    return 0;
  }
  uint32_t count = list.size() + 2 <= size ? static_cast<uint32_t>(list.size()) : size - 2;
  std::copy_n(list.begin(), count, buffer);
  buffer[count] = u'\0';
  if (count < list.size()) buffer[count + 1] = u'\0';
  return count;
}

void InsertLine(Document& document, size_t at, const Text& text) {
  if (at > 0 && document.lines[at - 1].end.empty()) document.lines[at - 1].end = Encode(document, u"\r\n");
  document.lines.insert(document.lines.begin() + at, {text, Encode(document, text), Encode(document, u"\r\n")});
}

void SetValue(Document& document, TextView section, TextView key, TextView value) {
  size_t header = FindSection(document, section);
  if (header == document.lines.size()) {
    InsertLine(document, header, u"[" + Text(section) + u"]");
    InsertLine(document, header + 1, Text(key) + u"=" + Text(value));
    return;
  }
  size_t entry = FindEntry(document, header, key);
  if (entry < SectionEnd(document, header)) {
    Line& line = document.lines[entry];
    Classified old = Classify(line.text);
    if (old.value == value) return;
    line.text = Text(old.name) + u"=" + Text(value);
    line.body = Encode(document, line.text);
    return;
  }
  // A new entry goes after the section's last line that is not blank.
  while (entry > header + 1 && Trim(document.lines[entry - 1].text).empty()) --entry;
  InsertLine(document, entry, Text(key) + u"=" + Text(value));
}

}  // namespace

uint32_t ProfileRead(std::string_view file, unsigned codePage, const char16_t* section, const char16_t* key,
                     const char16_t* fallback, char16_t* buffer, uint32_t size) {
  if (size == 0) return 0;
  Document document = Parse(file, codePage);
  if (!section || !key) {
    size_t from = 0;
    size_t end = document.lines.size();
    if (section) {
      size_t header = FindSection(document, Trim(section));
      from = std::min(header + 1, end);
      if (header < end) end = SectionEnd(document, header);
    }
    Text list;
    Kind listed = section ? Kind::kEntry : Kind::kSection;
    for (size_t i = from; i < end; ++i) {
      Classified line = Classify(document.lines[i].text);
      // An empty name would end the list early.
      if (line.kind == listed && !line.name.empty()) list.append(line.name) += u'\0';
    }
    return CopyList(list, buffer, size);
  }
  size_t header = FindSection(document, Trim(section));
  if (header < document.lines.size()) {
    size_t entry = FindEntry(document, header, Trim(key));
    if (entry < SectionEnd(document, header)) {
      return CopyValue(Unquote(Classify(document.lines[entry].text).value), buffer, size);
    }
  }
  return CopyValue(TrimRight(fallback ? fallback : u""), buffer, size);
}

void ProfileWrite(std::string* file, unsigned codePage, const char16_t* section, const char16_t* key,
                  const char16_t* value) {
  Document document = Parse(*file, codePage);
  TextView name = Trim(section);
  if (!key) {
    size_t header = FindSection(document, name);
    if (header == document.lines.size()) return;
    document.lines.erase(document.lines.begin() + header, document.lines.begin() + SectionEnd(document, header));
  } else if (!value) {
    size_t header = FindSection(document, name);
    if (header == document.lines.size()) return;
    size_t entry = FindEntry(document, header, Trim(key));
    if (entry == SectionEnd(document, header)) return;
    document.lines.erase(document.lines.begin() + entry);
  } else {
    SetValue(document, name, Trim(key), value);
  }
  *file = Serialize(document);
}
