#include "package/zip_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/error.h"
#include "tests/support/zip_builder.h"

namespace {

class MemoryFile : public ReadableFile {
 public:
  explicit MemoryFile(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* data, size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    std::memcpy(data, bytes_.data() + offset, size);
    return true;
  }

 private:
  std::vector<uint8_t> bytes_;
};

class StringSink : public EntrySink {
 public:
  bool Write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
    return true;
  }
  std::string text;
};

struct Extracted {
  Text name;
  std::string data;
};

std::vector<Extracted> ExtractAll(const ZipImage& image) {
  MemoryFile file(image.bytes);
  ZipReader reader(file);
  std::vector<Extracted> all;
  for (const ZipEntry& entry : reader.Entries()) {
    StringSink sink;
    reader.Extract(entry, sink);
    all.push_back({entry.name, sink.text});
  }
  return all;
}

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
  for (const Case& c : cases) builder.Add(c.name, c.data, c.method, c.flags);
  std::vector<Extracted> all = ExtractAll(builder.WithComment("made by a test").Build());
  ASSERT_EQ(all.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(all[i].name, FromUtf8(cases[i].name));
    EXPECT_TRUE(all[i].data == cases[i].data) << cases[i].name;
  }
}

TEST(ZipReader, ReadsNamesAsUtf8OnlyWhenEveryEntryIsFlagged) {
  const std::string umlaut = "\xC3\x84.txt";  // "Ä.txt" in UTF-8
  ZipImage allFlagged = ZipBuilder()
                            .Add(umlaut, "1", 0, ZipBuilder::kUtf8)
                            .Add("b", "2", 0, ZipBuilder::kUtf8)
                            .Build();
  EXPECT_EQ(ExtractAll(allFlagged)[0].name, u"\u00C4.txt");

  ZipImage oneUnflagged = ZipBuilder()
                              .Add(umlaut, "1", 0, ZipBuilder::kUtf8)
                              .Add("caf\x82\xE1\xB0\xFF", "2", 0, 0)
                              .Build();
  std::vector<Extracted> all = ExtractAll(oneUnflagged);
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

TEST(ZipReader, ARefusingSinkStopsTheExtractionNamingTheEntry) {
  class RefusingSink : public EntrySink {
   public:
    bool Write(const void*, size_t) override { return false; }
  } sink;
  MemoryFile file(ZipBuilder().Add("32/1.cpg", Compressible(5000)).Build().bytes);
  ZipReader reader(file);
  try {
    reader.Extract(reader.Entries()[0], sink);
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_NE(error.message.find(u"\"32/1.cpg\""), Text::npos) << ToUtf8(error.message);
  }
}

}  // namespace
