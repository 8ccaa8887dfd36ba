// Builds ZIP archives in memory for tests: stored or deflated entries,
// chosen flags and raw names, data descriptors, and the byte positions of
// every record so that a test can damage any field afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "package/zip_reader.h"

struct ZipImage {
  std::vector<uint8_t> bytes;
  std::vector<size_t> localHeaders;    // offset of each entry's local header
  std::vector<size_t> centralHeaders;  // offset of each entry's central record
  size_t centralDirectory = 0;
  size_t endRecord = 0;

  void Put16(size_t at, uint16_t value);
  void Put32(size_t at, uint32_t value);
  // The same field in an entry's local header and central record.
  void PutSizes(size_t entry, uint32_t compressedSize, uint32_t size);
  void PutCrc(size_t entry, uint32_t crc);
};

class ZipBuilder {
 public:
  static constexpr uint16_t kUtf8 = 0x0800;
  static constexpr uint16_t kDataDescriptor = 0x0008;
  static constexpr uint16_t kEncrypted = 0x0001;

  // name: the raw bytes of the entry's name. method 8 deflates the data;
  // any other method stores the bytes as given under that method's number.
  ZipBuilder& Add(std::string name, std::string data, uint16_t method = 8, uint16_t flags = 0);
  // Data already in the method's encoding, declared as holding size bytes with no checksum.
  ZipBuilder& AddEncoded(std::string name, std::string encoded, uint16_t method, uint32_t size);
  // A ZIP64 end-of-central-directory locator before the end record.
  ZipBuilder& WithZip64Locator();
  ZipBuilder& WithComment(std::string comment);

  ZipImage Build() const;

 private:
  struct Entry {
    std::string name;
    std::string data;
    uint16_t method;
    uint16_t flags;
    bool encoded = false;
    uint32_t encodedSize = 0;
  };
  std::vector<Entry> entries_;
  bool zip64Locator_ = false;
  std::string comment_;
};

// A raw deflate stream (no zlib header or trailer) of the data, at a zlib level (9: the best compression).
std::string DeflateRaw(const std::string& data, int level = 9);

// Where a test collects what the archive reader extracts.
class StringSink : public EntrySink {
 public:
  bool Write(const void* data, size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  std::string bytes;
};

// Data that deflate cannot shrink, of the given size (the same for a seed).
std::string RandomBytes(size_t size, uint32_t seed = 1);
