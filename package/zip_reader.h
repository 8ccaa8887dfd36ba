// A reader of ZIP archives (single disk, stored and deflated entries) that
// treats the archive as hostile: every offset and size is checked against the
// archive's bounds before it is used, and entry data are streamed through
// fixed buffers, so no entry is ever held in memory whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"

struct ZipEntry {
  // As the archive spells it, "/" separating folders; a folder entry ends with "/".
  Text name;
  uint16_t method;
  uint32_t crc32;
  uint64_t compressedSize;
  uint64_t size;
  // Where the entry's data begin, past its local header.
  uint64_t dataOffset;

  bool IsFolder() const { return !name.empty() && name.back() == u'/'; }
};

// Where extracted bytes go.
class EntrySink {
 public:
  virtual ~EntrySink() = default;
  // False stops the extraction.
  virtual bool Write(const void* data, size_t size) = 0;
};

class ZipReader {
 public:
  // Reads and checks the central directory and every local header; raises an
  // Error when the archive is damaged or uses what this reader does not support.
  explicit ZipReader(ReadableFile& archive);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // In central-directory order.
  const std::vector<ZipEntry>& Entries() const { return entries_; }

  // Streams exactly the entry's declared size into the sink and checks its
  // CRC-32; raises an Error naming the entry when its data are damaged or the
  // sink refuses them.
  void Extract(const ZipEntry& entry, EntrySink& sink);

 private:
  ReadableFile& archive_;
  std::vector<ZipEntry> entries_;
  std::unique_ptr<uint8_t[]> input_;
  std::unique_ptr<uint8_t[]> output_;
};
