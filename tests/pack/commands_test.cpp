// list, extract and verify on good and broken inputs, and the usage rules.
#include <gtest/gtest.h>

#include "tests/pack/pack_fixture.h"
#include "tests/support/zip_builder.h"
#include "tools/kavro-pack/byte_order.h"
#include "tools/kavro-pack/package_archive.h"

namespace {

// Writes the clean package into one folder and builds it with the test stub into Setup.exe in the
// other, returning the installer's path.
fs::path BuildClean(const ScratchFolder& package, const ScratchFolder& out) {
  WriteCleanPackage(package);
  fs::path setup = out.path() / "Setup.exe";
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void; a failed build still returns the path and the caller's later checks fail.
  EXPECT_EQ(Pack({u"build", Arg(package.path()), u"-o", Arg(setup), u"--stub", Arg(TestStub("stub.exe"))}), kSuccess);
  return setup;
}

// Copies the builder's byte vector into a string so ScratchFolder::Write can store it unchanged.
fs::path WriteZip(const ScratchFolder& folder, const char* name, const ZipImage& zip) {
  return folder.Write(name, std::string(zip.bytes.begin(), zip.bytes.end()));
}

TEST(Commands, GoodInstallerListsExtractsAndVerifies) {
  ScratchFolder package, out, into;
  fs::path setup = BuildClean(package, out);
  EXPECT_EQ(Pack({u"list", Arg(setup)}), kSuccess);
  EXPECT_EQ(Pack({u"verify", Arg(setup)}), kSuccess);
  EXPECT_EQ(Pack({u"lint", Arg(setup)}), kSuccess);
  // ASSERT, so the byte comparisons below are skipped if nothing was extracted.
  ASSERT_EQ(Pack({u"extract", Arg(setup), u"-C", Arg(into.path() / "x")}), kSuccess);
  for (const char* name : {"32/1.cpg", "64/1.cpg", "CT.exe", "install.ini"}) {
    // make_preferred turns the "/" in each name into the native separator on both sides, so the
    // same file is read from the extracted tree and from the package.
    EXPECT_EQ(ReadBytes(into.path() / "x" / fs::path(name).make_preferred()),
              ReadBytes(package.path() / fs::path(name).make_preferred()))
        << name;
  }
}

TEST(Commands, DamagedPayloadFailsVerify) {
  ScratchFolder package, out;
  fs::path setup = BuildClean(package, out);
  // The installer is patched in memory and written back over itself, so the build is not repeated.
  std::string bytes = ReadBytes(setup);
  // A byte of the plug-in's data, past its local header.
  size_t at = bytes.find("32/1.cpg");
  ASSERT_NE(at, std::string::npos);
  // 8 is the length of "32/1.cpg", so the index lands 20 bytes past the end of that first
  // occurrence; XOR with 0x55 always changes the byte.
  bytes[at + 8 + 20] ^= 0x55;
  WriteBytes(setup, bytes);
  EXPECT_EQ(Pack({u"verify", Arg(setup)}), kPackageError);
}

TEST(Commands, VerifyWantsTheWindowsResources) {
  ScratchFolder package, out;
  WriteCleanPackage(package);
  // Built by hand rather than with BuildClean, because this build is expected to fail with the
  // bare stub.
  fs::path setup = out.path() / "Setup.exe";
  // The bare stub has no resources at all, so it cannot even be packed...
  EXPECT_EQ(Pack({u"build", Arg(package.path()), u"-o", Arg(setup), u"--stub", Arg(TestStub("bare.exe"))}),
            kPackageError);
  // ...and an archive is no installer.
  fs::path zip = WriteZip(out, "package.zip", ZipBuilder().Add("install.ini", Utf16File(SampleConfig())).Build());
  EXPECT_EQ(Pack({u"verify", Arg(zip)}), kPackageError);
}

TEST(Commands, ArchivesWithRefusedNamesAreErrors) {
  ScratchFolder folder;
  // The good entry comes first, so the check below shows that extraction stopped before writing
  // it.
  fs::path climbing = WriteZip(folder, "climb.zip", ZipBuilder().Add("ok.txt", "ok").Add("../evil.txt", "x").Build());
  EXPECT_EQ(Pack({u"list", Arg(climbing)}), kPackageError);
  EXPECT_EQ(Pack({u"extract", Arg(climbing), u"-C", Arg(folder.path() / "x")}), kPackageError);
  // Every name is checked before anything is written.
  EXPECT_FALSE(fs::exists(folder.path() / "x" / "ok.txt"));
  EXPECT_FALSE(fs::exists(folder.path() / "evil.txt"));
  EXPECT_EQ(Pack({u"lint", Arg(climbing)}), kPackageError);
}

#ifndef _WIN32
// Wine 8 makes no links; natively a link planted in the target folder is refused, never written through.
TEST(Commands, ExtractWritesNothingThroughALink) {
  ScratchFolder package, out, elsewhere;
  fs::path setup = BuildClean(package, out);
  fs::create_directories(out.path() / "x");
  // The link "32" inside the target folder points at another scratch folder, so writing "32/1.cpg"
  // would land there if the link were followed.
  fs::create_directory_symlink(elsewhere.path(), out.path() / "x" / "32");
  EXPECT_EQ(Pack({u"extract", Arg(setup), u"-C", Arg(out.path() / "x")}), kPackageError);
  // The link's target must still be empty after the refused extraction.
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}
#endif

TEST(Commands, DamagedArchivesAreErrors) {
  ScratchFolder folder;
  ZipImage zip = ZipBuilder().Add("install.ini", Utf16File(SampleConfig())).Build();
  // Cutting the last 10 bytes damages the end of the archive, where its end-of-central-directory
  // record lies.
  zip.bytes.resize(zip.bytes.size() - 10);
  fs::path cut = WriteZip(folder, "cut.zip", zip);
  fs::path text = folder.Write("notes.txt", "plain text");
  // A damaged archive, a file that is no archive and a path that does not exist must all give the
  // same package error.
  for (const fs::path& input : {cut, text, folder.path() / "missing.zip"}) {
    SCOPED_TRACE(input.string());
    EXPECT_EQ(Pack({u"list", Arg(input)}), kPackageError);
    EXPECT_EQ(Pack({u"extract", Arg(input), u"-C", Arg(folder.path() / "x")}), kPackageError);
  }
}

TEST(Commands, LintTakesAnInstallIniAlone) {
  ScratchFolder folder;
  fs::path ini = folder.Write("install.ini", Utf16File(SampleConfig()));
  EXPECT_EQ(Pack({u"lint", Arg(ini)}), kSuccess);
  // Both entries name 32\1.cpg as their source, and the folder holds nothing but install.ini, so
  // lint must fail.
  folder.Write("install.ini", Utf16File(u"[支持]\r\nX4=1\r\n[X4]\r\n1=32\\1.cpg;Draw\\x.cpg\r\n2=32\\1.cpg;Draw\\y.cpg\r\n"));
  EXPECT_EQ(Pack({u"lint", Arg(ini)}), kPackageError);
}

TEST(Commands, UsageErrorsAndHelp) {
  struct Case {
    std::vector<Text> arguments;
    int status;
  };
  // Usage errors come from the command line alone; the last case has valid arguments and an input
  // that does not exist, so it is a package error instead.
  const Case cases[] = {
      {{}, kUsageError},
      {{u"pack"}, kUsageError},
      {{u"build", u"somewhere"}, kUsageError},
      {{u"build", u"a", u"b", u"-o", u"x.exe"}, kUsageError},
      {{u"lint", u"x", u"--code-page", u"cp936"}, kUsageError},
      {{u"lint", u"x", u"--frobnicate"}, kUsageError},
      {{u"extract", u"x.zip"}, kUsageError},
      {{u"--help"}, kSuccess},
      {{u"lint", u"--help"}, kSuccess},
      {{u"build", u"--help"}, kSuccess},
      {{u"list", u"--help"}, kSuccess},
      {{u"extract", u"--help"}, kSuccess},
      {{u"verify", u"--help"}, kSuccess},
      {{u"lint", u"no-such-folder"}, kPackageError},
  };
  for (const Case& test : cases) {
    std::string line;
    // Joins the arguments into one readable line, printed with a failing case.
    for (const Text& argument : test.arguments) line += ToUtf8(argument) + " ";
    EXPECT_EQ(Pack(test.arguments), test.status) << line;
  }
}

}  // namespace
