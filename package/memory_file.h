// Bytes in memory read as a file, such as the archive inside the running
// executable. The bytes are not copied: they must outlive the file.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "platform/file_system.h"

class MemoryFile : public ReadableFile {
 public:
  explicit MemoryFile(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* data, size_t size) override {
    if (offset > bytes_.size() || size > bytes_.size() - offset) return false;
    if (size > 0) std::memcpy(data, bytes_.data() + offset, size);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
};
