// Building an installer: deterministic bytes, the stub's resources with the
// new package, the right method per entry, and refusals that write nothing.
#include <gtest/gtest.h>

#include "package/zip_reader.h"
#include "tests/pack/pack_fixture.h"
#include "tests/support/zip_builder.h"
#include "tools/kavro-pack/byte_order.h"
#include "tools/kavro-pack/installer_image.h"
#include "tools/kavro-pack/package_archive.h"

namespace {

// Reads a resource's bytes from an executable by mapping its RVA and size to a file offset with
// the image's FileOffsetOf. If the mapping or the read fails, the expectation fails and the
// returned bytes stay zero.
std::string ResourceBytes(const fs::path& exe, const Resource& resource) {
  Text message;
  NativeReadableFile file(OpenForReading(exe, &message));
  PeImage image = ReadPeImage(file, Arg(exe));
  std::string bytes(resource.size, '\0');
  std::optional<uint64_t> at = image.FileOffsetOf(resource.rva, resource.size);
  EXPECT_TRUE(at && file.ReadAt(*at, bytes.data(), bytes.size()));
  return bytes;
}

// Lists the resources in the order ReadResources gives, so that two images can be compared entry
// by entry.
std::vector<Resource> ResourcesOf(const fs::path& exe) {
  Text message;
  NativeReadableFile file(OpenForReading(exe, &message));
  return ReadResources(file, ReadPeImage(file, Arg(exe)), Arg(exe));
}

// Runs the pack tool's build command on the package folder with the test stub. Any extra arguments
// go at the end, and the tool's exit code is returned.
int Build(const ScratchFolder& package, const fs::path& output, std::vector<Text> extra = {}) {
  std::vector<Text> arguments = {u"build", Arg(package.path()), u"-o", Arg(output), u"--stub", Arg(TestStub("stub.exe"))};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return Pack(arguments);
}

TEST(Build, SameFolderGivesSameBytes) {
  ScratchFolder package, out;
  WriteCleanPackage(package);
  ASSERT_EQ(Build(package, out.path() / "a.exe"), kSuccess);
  // New times on every file change nothing.
  for (const auto& entry : fs::recursive_directory_iterator(package.path())) {
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), entry.last_write_time() + std::chrono::hours(1));
  }
  ASSERT_EQ(Build(package, out.path() / "b.exe"), kSuccess);
  EXPECT_EQ(ReadBytes(out.path() / "a.exe"), ReadBytes(out.path() / "b.exe"));
}

TEST(Build, KeepsTheStubsResourcesAndReplacesItsPackage) {
  ScratchFolder package, out;
  WriteCleanPackage(package);
  fs::path setup = out.path() / "Setup.exe";
  ASSERT_EQ(Build(package, setup), kSuccess);

  std::vector<Resource> before = ResourcesOf(TestStub("stub.exe"));
  std::vector<Resource> after = ResourcesOf(setup);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(ToUtf8(before[i].type.ToText() + u"/" + before[i].name.ToText()));
    EXPECT_EQ(before[i].type, after[i].type);
    EXPECT_EQ(before[i].name, after[i].name);
    EXPECT_EQ(before[i].language, after[i].language);
    // The payload is the entry that FindPayload picks from the stub's list. Its bytes must differ,
    // since the new package replaced them. Every other resource must be copied byte for byte.
    if (&before[i] == FindPayload(before)) {
      EXPECT_EQ(after[i].language, 1033);
      EXPECT_NE(ResourceBytes(TestStub("stub.exe"), before[i]), ResourceBytes(setup, after[i]));
    } else {
      EXPECT_EQ(ResourceBytes(TestStub("stub.exe"), before[i]), ResourceBytes(setup, after[i]));
    }
  }

  // The PE checksum holds.
  Text message;
  FileHandle file = OpenForReading(setup, &message);
  std::string bytes = ReadBytes(setup);
  // Offset 60 holds the PE header offset. After the 4-byte signature and the 20-byte file header
  // comes the optional header, where the checksum sits 64 bytes in, so at pe + 24 + 64.
  uint32_t pe = Get32(reinterpret_cast<const uint8_t*>(&bytes[60]));
  uint32_t stored = Get32(reinterpret_cast<const uint8_t*>(&bytes[pe + 24 + 64]));
  // The checksum is recomputed over the file, given the offset of the checksum field. It must
  // match the stored value and must not be zero.
  EXPECT_EQ(stored, ComputePeChecksum(file.get(), pe + 24 + 64, u"Setup.exe"));
  EXPECT_NE(stored, 0u);
}

TEST(Build, PackageHoldsEveryFileSortedWithTheConfigurationInUtf16) {
  ScratchFolder package, out;
  WriteCleanPackage(package);
  package.Write("install.ini", Gbk(SampleConfig()));
  package.Write("64/random.bin", RandomBytes(5000));
  package.Write("empty.txt", "");
  fs::path setup = out.path() / "Setup.exe";
  ASSERT_EQ(Build(package, setup), kSuccess);

  PackageArchive archive(setup);
  std::vector<std::pair<Text, uint16_t>> entries;
  for (const ZipEntry& entry : archive.Reader().Entries()) entries.emplace_back(entry.name, entry.method);
  // Entries come back sorted by name. The random bytes, the executable and the empty file are
  // stored with method 0, while the .cpg files and the configuration are deflated with method 8.
  std::vector<std::pair<Text, uint16_t>> expected = {
      {u"32/1.cpg", 8}, {u"64/1.cpg", 8}, {u"64/random.bin", 0}, {u"CT.exe", 0}, {u"empty.txt", 0}, {u"install.ini", 8}};
  EXPECT_EQ(entries, expected);
  for (const ZipEntry& entry : archive.Reader().Entries()) {
    StringSink sink;
    archive.Reader().Extract(entry, sink);
    // The configuration was written to the folder in GBK but must come out of the archive as
    // UTF-16 text.
    if (entry.name == u"install.ini") {
      EXPECT_EQ(sink.bytes, Utf16File(SampleConfig()));
    } else if (entry.name == u"32/1.cpg") {
      EXPECT_EQ(sink.bytes, ReadBytes(package.path() / "32" / "1.cpg"));
    }
  }
}

TEST(Build, KeepEncodingShipsTheBytesAsTheyAre) {
  ScratchFolder package, out;
  WriteCleanPackage(package);
  package.Write("install.ini", Gbk(SampleConfig()));
  fs::path setup = out.path() / "Setup.exe";
  ASSERT_EQ(Build(package, setup, {u"--keep-encoding"}), kSuccess);
  PackageArchive archive(setup);
  // With --keep-encoding the configuration keeps its GBK bytes instead of being turned into
  // UTF-16.
  EXPECT_EQ(*archive.View().config, Gbk(SampleConfig()));
}

TEST(Build, AnArchiveGoesInByteForByteAfterLint) {
  ScratchFolder out;
  // The shipped layout: not sorted, the note stored, the configuration in GBK.
  ZipImage zip = ZipBuilder()
                     .Add("64/1.cpg", std::string(3000, 'b'))
                     .Add("install.ini", Gbk(SampleConfig()))
                     .Add("readme.txt", "note", 0)
                     .Add("CT.exe", "MZ companion")
                     .Add("32/1.cpg", std::string(3000, 'a'))
                     .Build();
  // These exact archive bytes are later compared with the payload resource: an archive given as
  // input is embedded unchanged, not rebuilt or re-sorted.
  const std::string bytes(zip.bytes.begin(), zip.bytes.end());
  fs::path archive = out.path() / "package.zip";
  WriteBytes(archive, bytes);
  fs::path setup = out.path() / "Setup.exe";
  ASSERT_EQ(Pack({u"build", Arg(archive), u"-o", Arg(setup), u"--stub", Arg(TestStub("stub.exe"))}), kSuccess);
  const std::vector<Resource> resources = ResourcesOf(setup);
  EXPECT_EQ(ResourceBytes(setup, *FindPayload(resources)), bytes);

  // Lint still stands guard: an archive whose plan names a missing file writes nothing.
  ZipImage broken = ZipBuilder().Add("install.ini", Gbk(SampleConfig())).Build();
  WriteBytes(archive, std::string(broken.bytes.begin(), broken.bytes.end()));
  fs::path refused = out.path() / "Refused.exe";
  EXPECT_EQ(Pack({u"build", Arg(archive), u"-o", Arg(refused), u"--stub", Arg(TestStub("stub.exe"))}), kPackageError);
  EXPECT_FALSE(fs::exists(refused));
}

TEST(Build, RefusalsWriteNothing) {
  ScratchFolder package, out;
  WriteCleanPackage(package);
  fs::path setup = out.path() / "Setup.exe";

  std::string signedStub = ReadBytes(TestStub("stub.exe"));
  // pe points at the PE signature, and pe + 24 is the optional header. In a 32-bit image its data
  // directories start 96 bytes in, at 8 bytes per entry, so index 4 is the certificate entry. A
  // nonzero offset and size make the stub look signed.
  uint32_t pe = Get32(reinterpret_cast<const uint8_t*>(&signedStub[60]));
  // The certificate entry of a 32-bit image's data directories.
  Put32(reinterpret_cast<uint8_t*>(&signedStub[pe + 24 + 96 + 8 * 4]), 0x1000);
  Put32(reinterpret_cast<uint8_t*>(&signedStub[pe + 24 + 96 + 8 * 4 + 4]), 0x200);
  fs::path signedPath = out.path() / "signed.exe";
  WriteBytes(signedPath, signedStub);
  fs::path text = out.path() / "notes.exe";
  WriteBytes(text, "not an executable");

  // Each of four stubs must be refused: one that looks signed, a text file, bare.exe, and a path
  // that does not exist. Neither the installer nor its .partial file may be left behind.
  for (const fs::path& stub : {signedPath, text, TestStub("bare.exe"), out.path() / "missing.exe"}) {
    SCOPED_TRACE(stub.string());
    EXPECT_EQ(Pack({u"build", Arg(package.path()), u"-o", Arg(setup), u"--stub", Arg(stub)}), kPackageError);
    EXPECT_FALSE(fs::exists(setup));
    EXPECT_FALSE(fs::exists(out.path() / "Setup.exe.partial"));
  }

  // A package with a lint error is refused before the stub is read, and an existing installer stays.
  WriteBytes(setup, "the last good installer");
  package.Write("install.ini", Utf16File(u"[支持]\r\nX4=1\r\n[X4]\r\n文件1=32\\missing.cpg;Draw\\x.cpg\r\n"));
  // The plan names 32\missing.cpg, a file the clean package does not hold, so lint fails. The old
  // installer's bytes must then be untouched.
  EXPECT_EQ(Build(package, setup), kPackageError);
  EXPECT_EQ(ReadBytes(setup), "the last good installer");
}

TEST(Build, InstallerCanBeItsOwnStub) {
  ScratchFolder package, out;
  WriteCleanPackage(package);
  fs::path setup = out.path() / "Setup.exe";
  // The stub is copied to the output path first, so build reads its stub from the very file it
  // replaces. The result must equal a build from the untouched stub, so the output may not
  // overwrite the stub before it has been read.
  fs::copy_file(TestStub("stub.exe"), setup);
  ASSERT_EQ(Pack({u"build", Arg(package.path()), u"-o", Arg(setup), u"--stub", Arg(setup)}), kSuccess);
  fs::path again = out.path() / "again.exe";
  ASSERT_EQ(Build(package, again), kSuccess);
  EXPECT_EQ(ReadBytes(setup), ReadBytes(again));
}

}  // namespace
