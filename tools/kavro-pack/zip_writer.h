// Writes a package archive that the installer's reader takes: single disk,
// no ZIP64, every entry deflated unless storing it is no larger. Times,
// attributes and flags are fixed, so the same files give the same bytes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/kavro-pack/native_files.h"

// Called with the number of input bytes packed so far.
using Progress = std::function<void(uint64_t)>;

class ZipWriter {
 public:
  // Where an entry's bytes come from.
  class Input;

  // The archive starts at `base` in `out`; offsets inside it count from there.
  ZipWriter(std::FILE* out, uint64_t base, const Text& outLabel);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Adds an entry with the bytes of a file, which must still hold `size` bytes.
  void AddFile(const Text& name, const fs::path& path, uint64_t size, const Progress& progress);
  // Adds an entry with bytes held in memory.
  void AddBytes(const Text& name, const std::string& bytes);
  // Writes the central directory; answers the archive's size.
  uint64_t Finish();

 private:
  struct Written {
    std::string name;
    uint16_t method;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint32_t offset;
  };
  void Add(const Text& name, Input& input, const Progress& progress);
  void Write(const void* data, size_t size);
  void WriteLocalHeader(const Written& entry);
  uint64_t Position();

  std::FILE* out_;
  uint64_t base_;
  Text outLabel_;
  std::vector<Written> written_;
  std::unique_ptr<struct z_stream_s> stream_;
  std::vector<uint8_t> in_;
  std::vector<uint8_t> deflated_;
};
