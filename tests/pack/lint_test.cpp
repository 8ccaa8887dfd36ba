// Lint finds each error and warning of a package, one case per fault.
#include <gtest/gtest.h>

#include <functional>

#include "tests/pack/pack_fixture.h"
#include "tests/support/zip_builder.h"
#include "tools/kavro-pack/lint.h"
#include "tools/kavro-pack/package_archive.h"

namespace {

// One parameterised lint case: its name, how it damages a clean package, and the kind and message
// piece one finding must match.
struct LintCase {
  const char* name;
  std::function<void(const ScratchFolder&)> arrange;  // changes made to a clean package
  Finding::Kind kind;
  const char16_t* expected;  // a piece of the finding's message
};

// The sample configuration with lines added to its support section and to section [X4].
Text Ini(TextView support, TextView x4 = u"") {
  // Support lines go after the two support keys and before [X4]; x4 lines go after X4's one entry,
  // before [X8_64].
  return u"[支持]\r\nX4=1\r\nX8_64=1\r\n" + Text(support) + u"[X4]\r\n文件1=32\\1.cpg;Draw\\Plugins\\Pelmo.cpg\r\n" +
         Text(x4) + u"[X8_64]\r\n文件1=64\\1.cpg;Draw\\Plugins64\\Pelmo.cpg\r\n";
}

// The X4 entry alone, used where the support section declares no edition.
const Text kX4Entry = u"文件1=32\\1.cpg;Draw\\Plugins\\Pelmo.cpg\r\n";

// A configuration supporting only X4, whose one entry takes the given value as it stands.
std::string WithX4Value(TextView value) {
  return Utf16File(u"[支持]\r\nX4=1\r\n[X4]\r\n文件1=" + Text(value) + u"\r\n");
}

const LintCase kCases[] = {
    {"duplicate source",
     [](const ScratchFolder& f) { f.Write("install.ini", Utf16File(Ini(u"", u"文件2=32\\1.cpg;Draw\\Other.cpg\r\n"))); },
     Finding::kError, u"Duplicates not allowed"},
    {"entry without destination", [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32\\1.cpg")); },
     Finding::kError, u"needs a source and a destination"},
    {"source missing from the package",
     [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32\\2.cpg;Draw\\Plugins\\Pelmo.cpg")); },
     Finding::kError, u"\"32\\2.cpg\" is not in the package"},
    {"source that is a folder", [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32;Draw\\x.cpg")); },
     Finding::kError, u"is a folder, not a file"},
    {"source climbing out", [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"..\\x.cpg;Draw\\x.cpg")); },
     Finding::kError, u"names a path outside the package"},  // the installer's own refusal at start
    {"destination with a forbidden character",
     [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32\\1.cpg;Draw\\Plug?ins\\Pelmo.cpg")); },
     Finding::kError, u"forbids"},
    {"destination climbing out",
     [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32\\1.cpg;..\\..\\Windows\\Pelmo.cpg")); },
     Finding::kError, u"names a path outside the package or the host folder"},
    {"absolute destination",
     [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32\\1.cpg;C:\\Windows\\Pelmo.cpg")); },
     Finding::kError, u"names a path outside the package or the host folder"},
    {"destination ending with a dot",
     [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32\\1.cpg;Draw\\Pelmo.")); }, Finding::kError,
     u"ends with a dot or a space"},
    {"destination named as a device",
     [](const ScratchFolder& f) { f.Write("install.ini", WithX4Value(u"32\\1.cpg;Draw\\nul.cpg")); }, Finding::kError,
     u"name of a device"},
    {"destination past 259 characters under the sample root",
     [](const ScratchFolder& f) {
       // The X4 sample root is 57 characters; with "Draw\" (5) and a 204-character name, the
       // destination is 266 characters, over the 259 allowed.
       f.Write("install.ini", WithX4Value(u"32\\1.cpg;Draw\\" + Text(200, u'p') + u".cpg"));
     },
     Finding::kError, u"Windows allows at most 259"},
    {"no install.ini", [](const ScratchFolder& f) { fs::remove(f.path() / "install.ini"); }, Finding::kError,
     u"no install.ini"},
    {"no edition supported",
     [](const ScratchFolder& f) { f.Write("install.ini", Utf16File(u"[支持]\r\nX4=0\r\n" + kX4Entry)); }, Finding::kError,
     u"supports no edition"},
    {"ANSI install.ini", [](const ScratchFolder& f) { f.Write("install.ini", Gbk(SampleConfig())); },
     Finding::kWarning, u"ANSI text: the installer reads it right only where Windows' ANSI code page is 936 "
                        u"(`kavro-pack build` converts it"},
    {"UTF-8 install.ini",
     [](const ScratchFolder& f) { f.Write("install.ini", ToUtf8(SampleConfig())); }, Finding::kWarning,
     u"looks like UTF-8"},
    {"support key naming no edition",
     [](const ScratchFolder& f) { f.Write("install.ini", Utf16File(Ini(u"X9_64=1\r\n"))); }, Finding::kWarning,
     u"\"X9_64\" of section [支持] names no edition"},
    {"supported edition without files",
     [](const ScratchFolder& f) { f.Write("install.ini", Utf16File(Ini(u"X5=1\r\n"))); }, Finding::kWarning,
     u"[X5] is supported but lists no file"},
    {"package file that no plan uses", [](const ScratchFolder& f) { f.Write("docs/notes.txt", "n"); },
     Finding::kWarning, u"\"docs/notes.txt\" is used by no install plan"},
    {"empty folder", [](const ScratchFolder& f) { fs::create_directories(f.path() / "empty"); }, Finding::kWarning,
     u"\"empty/\" is empty"},
#ifndef _WIN32
    // Wine 8 makes no symbolic links, its file names ignore letter case, and
    // Windows makes no file that it would refuse to unpack.
    {"name the installer would refuse", [](const ScratchFolder& f) { f.Write("extra/aux.txt", "x"); },
     Finding::kWarning, u"is left out of the archive"},
    {"symbolic link", [](const ScratchFolder& f) { fs::create_symlink("/etc/passwd", f.path() / "passwd"); },
     Finding::kError, u"is a symbolic link"},
    {"names that are one file on Windows", [](const ScratchFolder& f) { f.Write("32/1.CPG", "other"); },
     Finding::kError, u"are one file on Windows"},
    {"name with a character Windows forbids", [](const ScratchFolder& f) { f.Write("docs/a|b.txt", "x"); },
     Finding::kWarning, u"forbids in names"},
    {"file of 4 GiB",
     [](const ScratchFolder& f) {
       fs::path big = f.Write("big.bin", "");
       // 0x100000000 bytes is exactly 4 GiB, one more than a 32-bit size field can hold.
       fs::resize_file(big, 0x100000000ull);
     },
     Finding::kError, u"4 GiB"},
#endif
};

// Runs FindsTheFault once for each entry of kCases.
class LintCases : public testing::TestWithParam<LintCase> {};

TEST_P(LintCases, FindsTheFault) {
  const LintCase& test = GetParam();
  ScratchFolder folder;
  WriteCleanPackage(folder);
  // The clean package lints with no finding, so the case's change is what causes the expected
  // finding.
  test.arrange(folder);
  LintResult result = Lint(ScanFolder(folder.path()), kDefaultCodePage);
  bool found = false;
  for (const Finding& finding : result.findings) {
    // Any one finding of the right kind whose message contains the expected piece passes; other
    // findings do not fail the case.
    found = found || (finding.kind == test.kind && finding.message.find(test.expected) != Text::npos);
  }
  std::string all;
  // Every message is collected so a failure shows what lint reported instead.
  for (const Finding& finding : result.findings) all += "\n  " + ToUtf8(finding.message);
  EXPECT_TRUE(found) << "expected " << ToUtf8(test.expected) << "; found:" << all;
}

// gtest allows only letters, digits and underscores in test names, so every other character of a
// case's name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Lint, LintCases, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name;
  // The cast to unsigned char keeps std::isalnum defined for bytes above 127.
  for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

TEST(Lint, CleanPackageHasNoFindingAndPrintsEveryEdition) {
  ScratchFolder folder;
  WriteCleanPackage(folder);
  LintResult result = Lint(ScanFolder(folder.path()), kDefaultCodePage);
  for (const Finding& finding : result.findings) ADD_FAILURE() << ToUtf8(finding.message);
  // One status line for each of the twelve editions, plus one plan line under X4 and one under
  // X8_64.
  ASSERT_EQ(result.lines.size(), 12u + 2u);  // twelve editions, one plan entry under each of the two supported
  // Edition names are padded to nine columns; plan lines start with nine spaces, source then
  // destination under the sample root.
  EXPECT_EQ(result.lines[0], u"X4       supported, sample root C:\\Program Files (x86)\\Corel\\CorelDRAW Graphics Suite X4\\");
  EXPECT_EQ(result.lines[1],
            u"         32\\1.cpg -> C:\\Program Files (x86)\\Corel\\CorelDRAW Graphics Suite X4\\Draw\\Plugins\\Pelmo.cpg");
  EXPECT_EQ(result.lines[2], u"X5       not supported");
}

TEST(Lint, GbkConfigReadsOnItsCodePageAndNotElsewhere) {
  ScratchFolder folder;
  WriteCleanPackage(folder);
  folder.Write("install.ini", Gbk(SampleConfig()));
  // Read as code page 936, the GBK bytes give the section and key names back, so lint finds no
  // error.
  EXPECT_EQ(Lint(ScanFolder(folder.path()), 936).Count(Finding::kError), 0);
  // Read as code page 1252, the same bytes give other text, so lint reports errors.
  EXPECT_GT(Lint(ScanFolder(folder.path()), 1252).Count(Finding::kError), 0);
  // Converted, it reads the same on any code page.
  std::string converted = ToUtf16Config(Gbk(SampleConfig()), 936);
  EXPECT_EQ(converted, Utf16File(SampleConfig()));
}

// An archive goes into the installer as it is, so the advice is to fix the
// archive, not that the build will convert it.
TEST(Lint, AnAnsiConfigInAnArchiveIsNotPromisedAConversion) {
  ScratchFolder folder;
  ZipImage zip = ZipBuilder()
                     .Add("install.ini", Gbk(SampleConfig()))
                     .Add("32/1.cpg", "a")
                     .Add("64/1.cpg", "b")
                     .Add("CT.exe", "MZ")
                     .Build();
  fs::path path = folder.Write("package.zip", std::string(zip.bytes.begin(), zip.bytes.end()));
  // Lint reads the archive through its view, the same way it reads a scanned folder.
  PackageArchive archive(path);
  Text warnings;
  for (const Finding& finding : Lint(archive.View(), 936).findings) warnings += finding.message + u"\n";
  EXPECT_NE(warnings.find(u"ANSI text"), Text::npos) << ToUtf8(warnings);
  EXPECT_NE(warnings.find(u"save it as UTF-16 with a byte-order mark in the archive"), Text::npos) << ToUtf8(warnings);
  EXPECT_EQ(warnings.find(u"converts it"), Text::npos) << ToUtf8(warnings);
}

}  // namespace
