// One table of profile-file cases, run against the Windows functions under
// Wine in the Windows build and against the portable engine natively: the
// engine must answer as GetPrivateProfileStringW and WritePrivateProfileStringW do.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/machine.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_folder.h"

using namespace std::string_literals;

namespace {

enum class Op { kRead, kWrite };

// Engine-only cases hold bytes of a code page other than Wine's default 1252,
// or behaviour that Windows shows and Wine does not; each says which.
enum class Runs { kEverywhere, kEngineOnly };

struct Case {
  const char* name;
  std::optional<std::string> before;  // the file's bytes; none: no file
  Op op;
  const char16_t* section;
  const char16_t* key;
  const char16_t* text;  // read: the default; write: the value
  uint32_t size = 0;     // read: the buffer's size
  uint32_t answer = 0;   // read: the units answered; write: 1 for TRUE
  std::u16string buffer = {};             // read: the buffer from its start
  std::optional<std::string> after = {};  // write: the file afterwards; none: no file
  Runs runs = Runs::kEverywhere;
  unsigned codePage = 1252;
};

const std::string kWineIni = "[section1]\r\nname1=val1\r\nname2=\"val2\"\r\nname3\r\nname4=a\r\n[section2]\r\n";
const std::string kCrOnly = "[section1]\rname1=val1\rname2=\"val2\"\rname3\rname4=a\r[section2]\r";
const std::string kApps = "[App1]\r\nkey1=string1\r\nkey2=string2\r\n[App2]\r\nkey4=string4\r\n";
const std::string kThreeSections = "[ section1 ]\r\n[section2]\r\n[section3]\r\n";
const std::string kGbkSupport = "[\xd6\xa7\xb3\xd6]\r\nX4=1\r\n";  // [支持] X4=1 in code page 936
const std::u16string kPath = u"C:\\Путь\\路径\\Pelmo.cpg";

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // Values.
      {"value", kWineIni, Op::kRead, u"section1", u"name1", u"default", 100, 4, u"val1\0"s},
      {"one pair of quotes dropped", kWineIni, Op::kRead, u"section1", u"name2", u"default", 100, 4, u"val2\0"s},
      {"names ignore case", kWineIni, Op::kRead, u"SECTION1", u"NaMe1", u"default", 100, 4, u"val1\0"s},
      {"line without = is no key", kWineIni, Op::kRead, u"section1", u"name3", u"default", 100, 7, u"default\0"s},
      {"missing key", kWineIni, Op::kRead, u"section1", u"notakey", u"default", 100, 7, u"default\0"s},
      {"missing section", kWineIni, Op::kRead, u"notasection", u"name1", u"default", 100, 7, u"default\0"s},
      {"missing file", std::nullopt, Op::kRead, u"section1", u"name1", u"default", 100, 7, u"default\0"s},
      {"default loses trailing blanks", kWineIni, Op::kRead, u"section1", u"notakey", u"one two  ", 100, 7,
       u"one two\0"s},
      {"null default", kWineIni, Op::kRead, u"section1", u"notakey", nullptr, 100, 0, u"\0"s},
      {"value cut at size - 1", kWineIni, Op::kRead, u"section1", u"name1", u"default", 4, 3, u"val\0"s},
      {"value and NUL fit", kWineIni, Op::kRead, u"section1", u"name1", u"default", 5, 4, u"val1\0"s},
      {"size 1", kWineIni, Op::kRead, u"section1", u"name4", u"default", 1, 0, u"\0"s},
      {"size 0 leaves the buffer", kWineIni, Op::kRead, u"section1", u"name1", u"default", 0, 0, u"\xCCCC"s},
      {"CR line ends", kCrOnly, Op::kRead, u"section1", u"name4", u"default", 100, 1, u"a\0"s},
      {"LF line ends, none at the end", "[s]\nk=v\n[t]\nj=w"s, Op::kRead, u"t", u"j", u"", 100, 1, u"w\0"s},
      {"blanks around names and values", "  [ s ]  \r\n\t key \t= \t value \t\r\n"s, Op::kRead, u"s", u"key", u"", 100,
       5, u"value\0"s},
      {"quotes inside kept", "[s]\r\nk=a \"b\" c\r\n"s, Op::kRead, u"s", u"k", u"", 100, 7, u"a \"b\" c\0"s},
      {"single quotes dropped", "[s]\r\nk='v'\r\n"s, Op::kRead, u"s", u"k", u"", 100, 1, u"v\0"s},
      {"quoted blanks kept", "[s]\r\nk=\" v \"\r\n"s, Op::kRead, u"s", u"k", u"", 100, 3, u" v \0"s},
      {"unmatched quotes kept", "[s]\r\nk=\"v'\r\n"s, Op::kRead, u"s", u"k", u"", 100, 3, u"\"v'\0"s},
      {"lone quote kept", "[s]\r\nk=\"\r\n"s, Op::kRead, u"s", u"k", u"", 100, 1, u"\"\0"s},
      {"# line with = is a key", "[s]\r\n#n=2\r\nk=3\r\n"s, Op::kRead, u"s", u"#n", u"", 100, 1, u"2\0"s},
      {"duplicate key: the first wins", "[s]\r\nk=1\r\nK=2\r\n"s, Op::kRead, u"s", u"k", u"", 100, 1, u"1\0"s},
      {"duplicate section: the first wins", "[s]\r\nk=1\r\n[S]\r\nk=2\r\nj=3\r\n"s, Op::kRead, u"s", u"j", u"", 100,
       0, u"\0"s},
      {"empty key name", "[s]\r\n=val_no_key\r\n[t]\r\n"s, Op::kRead, u"s", u"", u"", 100, 10, u"val_no_key\0"s},
      // Windows finds the section "[]"; Wine reads the line above every section instead (todo in its own test).
      {"empty section name", "\r\nkey=val_no_section\r\n[]\r\nkey=val_e_section\r\n[s]\r\n"s, Op::kRead, u"", u"key",
       u"", 100, 13, u"val_e_section\0"s, {}, Runs::kEngineOnly},
      {"UTF-16 file", Utf16File(u"[已安装]\r\nX8_64=" + kPath + u"\r\n"), Op::kRead, u"已安装", u"X8_64", u"", 100,
       static_cast<uint32_t>(kPath.size()), kPath + u'\0'},
      {"ANSI file in code page 1252", "[R\xe9glages]\r\ncl\xe9=caf\xe9\r\n"s, Op::kRead, u"Réglages", u"clé", u"", 100,
       4, u"café\0"s},
      // Windows documents section and key names as case-independent; Wine ignores the case of ASCII letters only.
      {"names ignore the case of every letter", Utf16File(u"[Раздел]\r\nКлюч=значение\r\n"), Op::kRead, u"РАЗДЕЛ",
       u"ключ", u"", 100, 8, u"значение\0"s, {}, Runs::kEngineOnly},
      {"names ignore the case of every letter, ANSI", "[R\xe9glages]\r\ncl\xe9=caf\xe9\r\n"s, Op::kRead, u"RÉGLAGES",
       u"CLÉ", u"", 100, 4, u"café\0"s, {}, Runs::kEngineOnly},
      {"ANSI file in code page 936", kGbkSupport, Op::kRead, u"支持", u"X4", u"", 100, 1, u"1\0"s, {},
       Runs::kEngineOnly, 936},
      {"code page 936 text read in 1252", kGbkSupport, Op::kRead, u"支持", u"X4", u"", 100, 0, u"\0"s},

      // Lists: each name NUL-ended, the list ended by a second NUL.
      {"keys in file order", kWineIni, Op::kRead, u"section1", nullptr, u"default", 100, 18,
       u"name1\0name2\0name4\0\0"s},
      {"keys, CR line ends", kCrOnly, Op::kRead, u"section1", nullptr, u"", 100, 18, u"name1\0name2\0name4\0\0"s},
      // The last name is cut short and followed by two NULs.
      {"key list cut at size - 2", kWineIni, Op::kRead, u"section1", nullptr, u"", 16, 14,
       u"name1\0name2\0na\0\0"s},
      {"section list cut at size - 2", kWineIni, Op::kRead, nullptr, nullptr, u"", 16, 14,
       u"section1\0secti\0\0"s},
      {"section names", kWineIni, Op::kRead, nullptr, u"name1", u"default", 100, 18, u"section1\0section2\0\0"s},
      {"section names lose blanks", kThreeSections, Op::kRead, nullptr, nullptr, u"", 29, 27,
       u"section1\0section2\0section3\0\0"s},
      {"an exact fit counts as cut", kThreeSections, Op::kRead, nullptr, nullptr, u"", 28, 26,
       u"section1\0section2\0section3\0\0"s},
      {"section names cut", kThreeSections, Op::kRead, nullptr, nullptr, u"", 27, 25,
       u"section1\0section2\0section\0\0"s},
      {"keys of a section without keys", kWineIni, Op::kRead, u"section2", nullptr, u"", 100, 0, u"\0"s},
      {"keys of a missing section", kWineIni, Op::kRead, u"section9", nullptr, u"", 100, 0, u"\0"s},
      {"keys of a missing file", std::nullopt, Op::kRead, u"section1", nullptr, u"", 100, 0, u"\0"s},
      {"sections of a missing file", std::nullopt, Op::kRead, nullptr, nullptr, u"", 100, 0, u"\0"s},
      {"comments and lines without = are no keys", "[s]\r\n;c=1\r\n#note\r\n#n=2\r\nk=3\r\n"s, Op::kRead, u"s",
       nullptr, u"", 100, 5, u"#n\0k\0\0"s},
      {"duplicate keys listed twice", "[s]\r\nk=1\r\nK=2\r\n"s, Op::kRead, u"s", nullptr, u"", 100, 4, u"k\0K\0\0"s},

      // Writes.
      {"write creates the file", std::nullopt, Op::kWrite, u"App", u"key", u"string", 0, 1, {},
       "[App]\r\nkey=string\r\n"s},
      {"empty value", std::nullopt, Op::kWrite, u"App", u"key", u"", 0, 1, {}, "[App]\r\nkey=\r\n"s},
      {"new key at the section's end", kApps, Op::kWrite, u"App1", u"key3", u"string3", 0, 1, {},
       "[App1]\r\nkey1=string1\r\nkey2=string2\r\nkey3=string3\r\n[App2]\r\nkey4=string4\r\n"s},
      {"new section at the file's end", kApps, Op::kWrite, u"App3", u"key5", u"string5", 0, 1, {},
       kApps + "[App3]\r\nkey5=string5\r\n"},
      {"value replaced in place", kApps, Op::kWrite, u"app1", u"KEY1", u"new", 0, 1, {},
       "[App1]\r\nkey1=new\r\nkey2=string2\r\n[App2]\r\nkey4=string4\r\n"s},
      {"key deleted", kApps, Op::kWrite, u"App1", u"key2", nullptr, 0, 1, {},
       "[App1]\r\nkey1=string1\r\n[App2]\r\nkey4=string4\r\n"s},
      {"missing key deleted", kApps, Op::kWrite, u"App1", u"key9", nullptr, 0, 1, {}, kApps},
      {"last key deleted, section line stays", "[App3]\r\nkey5=string5\r\n"s, Op::kWrite, u"App3", u"key5", nullptr, 0,
       1, {}, "[App3]\r\n"s},
      {"section erased", kApps, Op::kWrite, u"App1", nullptr, nullptr, 0, 1, {}, "[App2]\r\nkey4=string4\r\n"s},
      {"section erased, value ignored", kApps, Op::kWrite, u"App2", nullptr, u"x", 0, 1, {},
       "[App1]\r\nkey1=string1\r\nkey2=string2\r\n"s},
      {"missing section erased", kApps, Op::kWrite, u"App9", nullptr, nullptr, 0, 1, {}, kApps},
      {"no section named", kApps, Op::kWrite, nullptr, u"key", u"string", 0, 0, {}, kApps},
      {"no section named, no file", std::nullopt, Op::kWrite, nullptr, u"key", u"string", 0, 0, {}, std::nullopt},
      {"last line without a line end", "[s]\r\na=1"s, Op::kWrite, u"s", u"b", u"2", 0, 1, {}, "[s]\r\na=1\r\nb=2\r\n"s},
      {"the first section of the name erased", "[a]\r\nk=1\r\n[b]\r\nx=1\r\n[A]\r\nj=2\r\n"s, Op::kWrite, u"a",
       nullptr, nullptr, 0, 1, {}, "[b]\r\nx=1\r\n[A]\r\nj=2\r\n"s},
      {"comments stay", "; top\r\n[s]\r\n; c\r\n#note\r\nk=1\r\n"s, Op::kWrite, u"s", u"k", u"2", 0, 1, {},
       "; top\r\n[s]\r\n; c\r\n#note\r\nk=2\r\n"s},
      {"UTF-16 file stays UTF-16", Utf16File(u""), Op::kWrite, u"已安装", u"X8_64", kPath.c_str(), 0, 1, {},
       Utf16File(u"[已安装]\r\nX8_64=" + kPath + u"\r\n")},
      {"UTF-16 value replaced", Utf16File(u"[已安装]\r\nX8_64=old\r\n"), Op::kWrite, u"已安装", u"X8_64", kPath.c_str(),
       0, 1, {}, Utf16File(u"[已安装]\r\nX8_64=" + kPath + u"\r\n")},
      {"a new file is ANSI: 1252 cannot hold Chinese or Cyrillic", std::nullopt, Op::kWrite, u"已安装", u"X8_64",
       u"C:\\Путь\\café", 0, 1, {}, "[???]\r\nX8_64=C:\\????\\caf\xe9\r\n"s},
      {"a new file in code page 936", std::nullopt, Op::kWrite, u"支持", u"X4", u"1", 0, 1, {}, kGbkSupport,
       Runs::kEngineOnly, 936},
      // With all three null Windows flushes its cache, and documents the answer as zero.
      {"all null", std::nullopt, Op::kWrite, nullptr, nullptr, nullptr, 0, 0, {}, std::nullopt},
      // Windows leaves an empty file behind; Wine leaves none (todo in its own test).
      {"deleting from a missing file", std::nullopt, Op::kWrite, u"App", u"key", nullptr, 0, 1, {}, ""s,
       Runs::kEngineOnly},
      // Windows edits the file in place and keeps the other bytes (Wine's own test with NULs before the
      // first section, todo for Wine); Wine writes the file anew, every line with CR LF and no blank lines.
      {"NULs before the first section kept", "Data \0 before \0 first \0 section"s, Op::kWrite, u"section1", u"key1",
       u"string1", 0, 1, {}, "Data \0 before \0 first \0 section\r\n[section1]\r\nkey1=string1\r\n"s,
       Runs::kEngineOnly},
      {"new key above the blank lines that end its section", "[a]\r\nk=1\r\n\r\n[b]\r\nx=1\r\n"s, Op::kWrite, u"a",
       u"m", u"2", 0, 1, {}, "[a]\r\nk=1\r\nm=2\r\n\r\n[b]\r\nx=1\r\n"s, Runs::kEngineOnly},
      // Wine also reads the stray byte as a whole unit, but its high byte is whatever its buffer held
      // (seen as 0 in one run and '1' in another), so the engine's zero high byte is checked here only.
      {"a UTF-16 file's stray last byte read as a whole unit", Utf16File(u"[s]\r\na=1") + "A", Op::kRead, u"s",
       u"a", u"", 100, 2, u"1A\0"s, {}, Runs::kEngineOnly},
      {"a UTF-16 file's stray last byte made whole before new lines", Utf16File(u"[s]\r\na=1") + "A", Op::kWrite,
       u"s", u"b", u"2", 0, 1, {}, Utf16File(u"[s]\r\na=1A\r\nb=2\r\n"), Runs::kEngineOnly},
      {"other lines keep their line ends", "[s]\na=1\n[t]\r\nb=2"s, Op::kWrite, u"s", u"a", u"3", 0, 1, {},
       "[s]\na=3\n[t]\r\nb=2"s, Runs::kEngineOnly},
  };
  return cases;
}

// Windows' own functions answer in the system's code page (1252 under Wine).
bool RunsHere(const Case& c) {
  return MachineProfilesAreTheEngine() || (c.runs == Runs::kEverywhere && c.codePage == 1252);
}

TEST(ProfileConformance, AnswersAsWindows) {
  TempFolder folder;
  int index = 0;
  for (const Case& c : Cases()) {
    if (!RunsHere(c)) continue;
    SCOPED_TRACE(c.name);
    Text path = folder.path() + u"case" + FromUtf8(std::to_string(index++)) + u".ini";
    if (c.before) WriteTestFile(path, *c.before);
    ProfileApi& api = MachineProfiles(c.codePage);
    if (c.op == Op::kRead) {
      std::u16string buffer(std::max<size_t>(c.size, c.buffer.size()) + 2, u'\xCCCC');
      EXPECT_EQ(api.GetString(c.section, c.key, c.text, buffer.data(), c.size, path.c_str()), c.answer);
      EXPECT_EQ(ToUtf8(buffer.substr(0, c.buffer.size())), ToUtf8(c.buffer));
    } else {
      EXPECT_EQ(api.WriteString(c.section, c.key, c.text, path.c_str()), c.answer != 0);
      EXPECT_EQ(ReadTestFile(path), c.after);
    }
  }
}

}  // namespace
