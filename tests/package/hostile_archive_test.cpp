/*
 * Builds a list of damaged or hostile ZIP archives and gives each one to UnpackPayload as the
 * "install" resource. Most are a small good archive patched at fixed offsets of its end record,
 * central headers or local headers; the rest come from the builder with an unsupported method, a
 * flag, or a refused entry name. Each case must throw an Error whose message holds every expected
 * piece. Afterwards the temporary root may hold only the work folder, its install.zip and paths
 * under its install folder.
 */
#include <gtest/gtest.h>

#include <functional>

#include "package/work_area.h"
#include "platform/error.h"
#include "tests/package/package_fixture.h"

namespace {

// Two entries: install.ini with the builder's default method, and CT.exe stored (method 0).
ZipImage Good() { return ZipBuilder().Add("install.ini", "[support]\r\nX4=1\r\n").Add("CT.exe", "tool", 0).Build(); }

// Takes the image by value, so each case damages its own copy and good stays whole.
ZipImage Patched(ZipImage image, const std::function<void(ZipImage&)>& damage) {
  damage(image);
  return image;
}

// A harmless entry comes before the refused name, so the check of the name happens with an entry
// already read.
ZipImage Named(const std::string& name) { return ZipBuilder().Add("ok.txt", "fine").Add(name, "payload").Build(); }

struct Case {
  const char* what;
  ZipImage archive;
  std::vector<Text> expected;  // pieces the error text must hold
};

std::vector<Case> Cases() {
  ZipImage good = Good();
  // Entry 0's compressed size is the gap between the two local headers less the 30-byte fixed
  // header and the 11 characters of "install.ini".
  const uint32_t compressed0 = static_cast<uint32_t>(good.localHeaders[1] - good.localHeaders[0] - 30 - 11);
  ZipImage truncated = good;
  // Halving the length removes the end record.
  truncated.bytes.resize(truncated.bytes.size() / 2);
  // The second record points at the first entry's local header.
  ZipImage shared = ZipBuilder().Add("twin", "same bytes", 0).Add("twin", "same bytes", 0).Build();
  // Offset 42 of a central header holds its local header's offset; pointing the second record
  // there makes both entries claim the same bytes.
  shared.Put32(shared.centralHeaders[1] + 42, static_cast<uint32_t>(shared.localHeaders[0]));
  // Offsets: in the end record, 10 is the total entry count, 12 the directory size and 20 the
  // comment length; a local header's name starts at 30. install.ini's content is 17 bytes, so
  // declaring 5 or 500 leaves more or less data than declared; keeping 17 and shortening the
  // compressed size by 3 cuts the deflate stream.
  return {
      {"truncated", truncated, {u"damaged", u"end-of-central-directory"}},
      {"end record announcing a comment that is not there",
       Patched(good, [](ZipImage& z) { z.Put16(z.endRecord + 20, 5); }),
       {u"damaged", u"end-of-central-directory record announces a comment of 5 bytes, but only 0 bytes follow"}},
      {"bytes after the end record", Patched(good, [](ZipImage& z) { z.bytes.insert(z.bytes.end(), 7, 'x'); }),
       {u"damaged", u"7 bytes follow its end-of-central-directory record,"}},
      {"padding that is not all zeros",
       Patched(good, [](ZipImage& z) { z.bytes.resize(z.bytes.size() + 100, 0); z.bytes.back() = 1; }),
       {u"damaged", u"100 bytes follow its end-of-central-directory record,"}},
      {"a byte after the end record and its comment",
       Patched(ZipBuilder().Add("a", "alpha").WithComment("note").Build(), [](ZipImage& z) { z.bytes.push_back('z'); }),
       {u"1 byte follows its end-of-central-directory record and comment"}},
      {"bad end signature", Patched(good, [](ZipImage& z) { z.Put32(z.endRecord, 0x06054B51); }),
       {u"end-of-central-directory"}},
      {"bad central signature", Patched(good, [](ZipImage& z) { z.Put32(z.centralHeaders[1], 0x02014B51); }),
       {u"damaged", u"signature"}},
      {"bad local signature", Patched(good, [](ZipImage& z) { z.Put32(z.localHeaders[1], 0x04034B51); }),
       {u"\"CT.exe\"", u"signature"}},
      {"central directory past the end", Patched(good, [](ZipImage& z) { z.Put32(z.endRecord + 12, 0x10000); }),
       {u"damaged", u"outside"}},
      {"local header beyond the data", Patched(good, [](ZipImage& z) { z.Put32(z.centralHeaders[1] + 42, 0x7FFF0000); }),
       {u"\"CT.exe\"", u"local header"}},
      {"local name differs", Patched(good, [](ZipImage& z) { z.bytes[z.localHeaders[1] + 30] = 'c'; }),
       {u"\"CT.exe\"", u"another name"}},
      {"bad CRC", Patched(good, [](ZipImage& z) { z.PutCrc(1, 0x12345678); }), {u"\"CT.exe\"", u"CRC-32"}},
      {"declared size smaller than the data",
       Patched(good, [&](ZipImage& z) { z.PutSizes(0, compressed0, 5); }), {u"\"install.ini\"", u"more data"}},
      {"declared size larger than the data",
       Patched(good, [&](ZipImage& z) { z.PutSizes(0, compressed0, 500); }), {u"\"install.ini\"", u"less data"}},
      {"deflate data cut short",
       Patched(good, [&](ZipImage& z) { z.PutSizes(0, compressed0 - 3, 17); }), {u"\"install.ini\""}},
      {"stored data running past the archive's data",
       Patched(good, [](ZipImage& z) { z.PutSizes(1, 400, 400); }), {u"\"CT.exe\"", u"past the end"}},
      {"deflate stream ending before its data do",
       ZipBuilder().AddEncoded("long.ini", DeflateRaw("hello") + "tail", 8, 5).Build(),
       {u"\"long.ini\"", u"past the end of its deflate stream"}},
      {"data that do not inflate", ZipBuilder().AddEncoded("x.dll", "\xFF\xFF\xFF\xFF garbage", 8, 100).Build(), {u"\"x.dll\"", u"does not inflate"}},
      {"method 12", ZipBuilder().Add("bz.bin", "BZh9", 12).Build(), {u"\"bz.bin\"", u"method 12"}},
      {"method 14", ZipBuilder().Add("lzma.bin", "]\0\0", 14).Build(), {u"\"lzma.bin\"", u"method 14"}},
      {"encryption flag", ZipBuilder().Add("secret", "xx", 0, ZipBuilder::kEncrypted).Build(),
       {u"\"secret\"", u"encrypted"}},
      {"ZIP64 locator", ZipBuilder().Add("a", "b").WithZip64Locator().Build(), {u"ZIP64"}},
      {"ZIP64 entry count", Patched(good, [](ZipImage& z) { z.Put16(z.endRecord + 10, 0xFFFF); }), {u"ZIP64"}},
      {"ZIP64 sizes", Patched(good, [](ZipImage& z) { z.PutSizes(1, 0xFFFFFFFF, 0xFFFFFFFF); }),
       {u"\"CT.exe\"", u"ZIP64"}},
      {"two entries sharing their data", shared, {u"\"twin\"", u"overlaps"}},
      {"parent folder", Named("../x"), {u"\"../x\"", u"climbs"}},
      {"parent folder deeper", Named("a/../../x"), {u"\"a/../../x\"", u"climbs"}},
      {"leading backslash", Named("\\x"), {u"\"\\x\"", u"absolute"}},
      {"leading slash", Named("/etc/x"), {u"\"/etc/x\"", u"absolute"}},
      {"drive", Named("C:x"), {u"\"C:x\"", u"drive"}},
      {"forbidden character", Named("a<b"), {u"\"a<b\"", u"forbids"}},
      {"pipe", Named("dir/a|b"), {u"forbids"}},
      {"control character", Named(std::string("a\x01") + "b"), {u"forbids"}},
      {"colon inside", Named("a/b:stream"), {u"forbids"}},
      {"empty component", Named("a//b"), {u"\"a//b\"", u"empty"}},
      {"trailing dot", Named("a./b"), {u"dot or a space"}},
      {"trailing space", Named("a/b "), {u"dot or a space"}},
      {"device", Named("CON"), {u"\"CON\"", u"device"}},
      {"device with extension", Named("sub/nul.txt"), {u"device"}},
      {"device in any case", Named("Lpt9"), {u"device"}},
      {"numbered device", Named("com1.dll"), {u"device"}},
  };
}

TEST(HostileArchive, EndsInAClearErrorAndWritesNothingOutsideThePackageFolder) {
  for (Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // A fresh root for each case, so files left by one case cannot hide another's.
    TempFolder root;
    FileSystem& files = MachineFiles();
    FakeResources resources;
    // The archive bytes go in as the "install" resource that UnpackPayload reads.
    resources.Add(u"install", c.archive.bytes);
    const Text workDir = root.path() + u"cpginstall\\";
    try {
      UnpackPayload(files, resources, workDir);
      // Reached only if unpacking returned without throwing.
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      for (const Text& piece : c.expected) {
        EXPECT_NE(error.message.find(piece), Text::npos) << ToUtf8(error.message) << " lacks " << ToUtf8(piece);
      }
    }
    // No file named x may appear directly under the root.
    EXPECT_EQ(Tree(files, root.path()).count(u"x"), 0u);
    for (const Text& path : Tree(files, root.path())) {
      // Tree gives paths relative to the root with a trailing backslash on folders; only the work
      // folder, its install.zip and what lies under its install folder are allowed.
      bool inside = path == u"cpginstall\\" || path == u"cpginstall\\install.zip" ||
                    path.starts_with(u"cpginstall\\install\\");
      EXPECT_TRUE(inside) << ToUtf8(path);
    }
  }
}

}  // namespace
