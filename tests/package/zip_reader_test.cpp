/*
 * Tests ZipReader on archives that ZipBuilder builds in memory and that are read back through a
 * MemoryFile. ExtractAll lists the central directory with Entries and extracts each entry into a
 * StringSink, keeping names and bytes in directory order, and the tests compare them with what
 * went in. Sizes are chosen around the reader's 256 KiB buffers and deflate's 258-byte longest
 * match. Other cases cover name encoding, the end-record search, trailing zero padding and a sink
 * that refuses.
 */
#include "package/zip_reader.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "package/memory_file.h"
#include "platform/error.h"
#include "tests/support/zip_builder.h"

namespace {

struct Extracted {
  Text name;
  std::string data;
};

// Entries is called once and extraction follows its order, so result indices match the order of
// Add.
std::vector<Extracted> ExtractAll(const ZipImage& image) {
  MemoryFile file(image.bytes);
  ZipReader reader(file);
  std::vector<Extracted> all;
  for (const ZipEntry& entry : reader.Entries()) {
    StringSink sink;
    reader.Extract(entry, sink);
    all.push_back({entry.name, sink.bytes});
  }
  return all;
}

// Appends numbered lines until there are at least size bytes, then cuts to exactly size; the
// repetition lets it deflate well.
std::string Compressible(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += "line " + std::to_string(i % 977) + " of the plug-in\n";
  text.resize(size);
  return text;
}

TEST(ZipReader, ExtractsEveryKindOfEntryInCentralDirectoryOrder) {
  struct Case {
    std::string name;
    std::string data;
    uint16_t method;
    uint16_t flags;
  };
  // Sizes beyond one buffer make the streaming loops turn several times.
  const std::vector<Case> cases = {
      {"64/1.cpg", Compressible(3 * 1024 * 1024 + 17), 8, 0},
      {"install.ini", "[support]\r\nX4=1\r\n", 8, 0},
      {"readme.txt", "\xC7\xEB\xBD\xAB", 0, 0},
      {"random.bin", RandomBytes(700 * 1024 + 3), 0, 0},
      {"random-deflated.bin", RandomBytes(300 * 1024, 7), 8, 0},
      {"described.bin", Compressible(100000), 8, ZipBuilder::kDataDescriptor},
      {"described-stored.bin", "abc", 0, ZipBuilder::kDataDescriptor},
      {"empty-stored", "", 0, 0},
      {"empty-deflated", "", 8, 0},
      {"folder/", "", 0, 0},
  };
  ZipBuilder builder;
  // Method 0 stores and 8 deflates. kDataDescriptor places the sizes and CRC after the data, so
  // the reader cannot rely on the local header for them.
  for (const Case& c : cases) builder.Add(c.name, c.data, c.method, c.flags);
  // An archive comment must not disturb finding the entries.
  std::vector<Extracted> all = ExtractAll(builder.WithComment("made by a test").Build());
  ASSERT_EQ(all.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(all[i].name, FromUtf8(cases[i].name));
    // EXPECT_TRUE on == avoids printing megabytes of data when a large entry differs.
    EXPECT_TRUE(all[i].data == cases[i].data) << cases[i].name;
  }
}

// The reader's input and output buffers hold 256 KiB each; these sizes sit
// on either side of one and two of them.
constexpr size_t kBuffer = 256 * 1024;
const size_t kBoundarySizes[] = {0,
                                 1,
                                 kBuffer - 1,
                                 kBuffer,
                                 kBuffer + 1,
                                 kBuffer + 21,
                                 kBuffer + 257,
                                 kBuffer + 258,
                                 kBuffer + 259,
                                 2 * kBuffer - 1,
                                 2 * kBuffer,
                                 2 * kBuffer + 1,
                                 2 * kBuffer + 258};

// One entry, stored (level -1 here) or deflated at the level, as an archive.
ZipImage OneEntry(const std::string& data, int level) {
  if (level < 0) return ZipBuilder().Add("entry.bin", data, 0).Build();
  const uint32_t size = static_cast<uint32_t>(data.size());
  // zlib deflates here at the given level, so the builder gets the encoded bytes and the original
  // size separately.
  ZipImage image = ZipBuilder().AddEncoded("entry.bin", DeflateRaw(data, level), 8, size).Build();
  const auto* bytes = reinterpret_cast<const Bytef*>(data.data());
  // The CRC of the uncompressed data is patched into entry 0; crc32(0, nullptr, 0) yields zlib's
  // starting value.
  image.PutCrc(0, static_cast<uint32_t>(crc32_z(crc32(0, nullptr, 0), bytes, data.size())));
  return image;
}

std::string Content(const std::string& kind, size_t size) {
  if (kind == "zeros") return std::string(size, '\0');
  if (kind == "text") return Compressible(size);
  return RandomBytes(size, static_cast<uint32_t>(size));
}

void ExpectRoundTrip(const std::string& data, int level, const std::string& what) {
  std::vector<Extracted> all;
  // Reader errors become a failure named by what, and the remaining round trips still run.
  try {
    all = ExtractAll(OneEntry(data, level));
  } catch (const Error& error) {
    ADD_FAILURE() << what << ": " << ToUtf8(error.message);
    return;
  }
  ASSERT_EQ(all.size(), 1u) << what;
  EXPECT_TRUE(all[0].data == data) << what << ": the data differ";
}

TEST(ZipReader, ExtractsEntriesOfEverySizeAroundItsBuffers) {
  // 3 kinds × 13 sizes × 5 levels gives 195 round trips. Level 0 makes a deflate stream of
  // uncompressed blocks, unlike -1, which stores the entry.
  for (const std::string kind : {"zeros", "text", "random"}) {
    for (size_t size : kBoundarySizes) {
      const std::string data = Content(kind, size);
      for (int level : {-1, 0, 1, 6, 9}) {
        ExpectRoundTrip(data, level, kind + " of " + std::to_string(size) + " bytes at level " + std::to_string(level));
      }
    }
  }
}

// Data that deflate cannot shrink, sized so that its deflate stream is the
// given length: the input buffer then runs out on a chosen byte.
std::string RandomDeflatingTo(size_t compressed, int level) {
  size_t size = compressed;
  // Corrects the size by the shortfall each time, e.g. wanting 262144 and getting 262180 takes 36
  // bytes off. After 8 misses, the last corrected size is used unchecked.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const size_t actual = DeflateRaw(RandomBytes(size, 5), level).size();
    if (actual == compressed) break;
    size = size + compressed - actual;
  }
  return RandomBytes(size, 5);
}

TEST(ZipReader, ExtractsDeflateStreamsEndingAroundTheInputBuffer) {
  for (size_t compressed : {kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer, 2 * kBuffer + 1}) {
    for (int level : {0, 1, 9}) {
      const std::string data = RandomDeflatingTo(compressed, level);
      ExpectRoundTrip(data, level,
                      "a stream of about " + std::to_string(compressed) + " bytes at level " + std::to_string(level));
    }
  }
}

// Long runs end in matches of up to 258 bytes: every size in that reach of
// the output buffer's end has the output fill as the input runs out.
TEST(ZipReader, ExtractsRunsThatFillTheOutputBufferAsTheInputEnds) {
  // Each of the 259 sizes from kBuffer + 1 to kBuffer + 259 is tried at three levels.
  for (size_t size = kBuffer + 1; size <= kBuffer + 259; ++size) {
    for (int level : {1, 6, 9}) {
      ExpectRoundTrip(std::string(size, '\0'), level,
                      "zeros of " + std::to_string(size) + " bytes at level " + std::to_string(level));
    }
  }
}

TEST(ZipReader, ReadsNamesAsUtf8OnlyWhenEveryEntryIsFlagged) {
  const std::string umlaut = "\xC3\x84.txt";  // "Ä.txt" in UTF-8
  ZipImage allFlagged = ZipBuilder()
                            .Add(umlaut, "1", 0, ZipBuilder::kUtf8)
                            .Add("b", "2", 0, ZipBuilder::kUtf8)
                            .Build();
  // With every entry flagged, the UTF-8 bytes decode to one character.
  EXPECT_EQ(ExtractAll(allFlagged)[0].name, u"\u00C4.txt");

  ZipImage oneUnflagged = ZipBuilder()
                              .Add(umlaut, "1", 0, ZipBuilder::kUtf8)
                              .Add("caf\x82\xE1\xB0\xFF", "2", 0, 0)
                              .Build();
  std::vector<Extracted> all = ExtractAll(oneUnflagged);
  // One unflagged entry turns both names to code page 437, including the flagged one.
  EXPECT_EQ(all[0].name, u"\u251C\u00E4.txt");
  EXPECT_EQ(all[1].name, u"caf\u00E9\u00DF\u2591\u00A0");
}

TEST(ZipReader, FindsTheEndRecordBehindTheLongestComment) {
  // A comment that itself holds an end-record signature must not mislead the search.
  std::string comment = "PK\x05\x06" + std::string(0xFFFF - 4, 'c');
  std::vector<Extracted> all = ExtractAll(ZipBuilder().Add("a", "alpha").WithComment(comment).Build());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].data, "alpha");
}

TEST(ZipReader, TakesZerosAfterTheEndRecordForPadding) {
  // bsdtar writing to standard output fills its last block of 10240 bytes with zeros.
  for (const std::string comment : {"", "vendor note"}) {
    ZipImage image = ZipBuilder().Add("a", "alpha").WithComment(comment).Build();
    // Pads the archive to 10240 bytes with zeros after the end record.
    image.bytes.resize(10240, 0);
    std::vector<Extracted> all = ExtractAll(image);
    ASSERT_EQ(all.size(), 1u) << comment;
    EXPECT_EQ(all[0].data, "alpha");
  }
}

TEST(ZipReader, ARefusingSinkStopsTheExtractionNamingTheEntry) {
  class RefusingSink : public EntrySink {
   public:
    // Write refuses every chunk, so extraction fails on its first write.
    bool Write(const void*, size_t) override { return false; }
  } sink;
  const ZipImage image = ZipBuilder().Add("32/1.cpg", Compressible(5000)).Build();
  MemoryFile file(image.bytes);
  ZipReader reader(file);
  try {
    reader.Extract(reader.Entries()[0], sink);
    FAIL() << "no error";
  } catch (const Error& error) {
    // The message quotes the entry's name as stored, forward slash included.
    EXPECT_NE(error.message.find(u"\"32/1.cpg\""), Text::npos) << ToUtf8(error.message);
  }
}

}  // namespace
