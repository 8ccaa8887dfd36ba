/*
 * Indexes the zip archive embedded as the "install" resource by file, recording each file's size
 * and CRC-32. It finds the entry for a package file from its path below the package folder, and
 * recomputes a file's CRC-32 on disk in 64 KiB pieces to compare with that entry.
 */
#include "actions/vendor_bytes.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <span>

#include "package/memory_file.h"
#include "package/zip_reader.h"
#include "platform/error.h"
#include "platform/escape_controls.h"
#include "platform/text_case.h"

namespace {

// Windows opens "32\1.CPG" and "32/1.cpg" as the same file as "32\1.cpg".
Text IndexKey(TextView relative) {
  Text key = LowerCase(relative);
  std::replace(key.begin(), key.end(), u'/', u'\\');
  return key;
}

}  // namespace

VendorIndex ReadVendorIndex(Resources& resources) {
  std::span<const uint8_t> payload;
  if (!resources.Rcdata(u"install", &payload)) Raise(u"Resource install not found");
  MemoryFile archive(payload);
  ZipReader reader(archive);
  VendorIndex index;
  for (const ZipEntry& entry : reader.Entries()) {
    // Folders get no entry, so a folder path never finds a record.
    if (!entry.IsFolder()) index.push_back({IndexKey(entry.name), VendorFile{entry.size, entry.crc32}});
  }
  return index;
}

const VendorFile* FindVendorFile(const VendorIndex& index, const Text& packageDir, const Text& source) {
  // The prefix comparison is exact and case-sensitive; e.g. packageDir "C:\W\pkg\" and source
  // "C:\W\pkg\32\1.CPG" give key "32\1.cpg".
  if (source.size() <= packageDir.size() || source.compare(0, packageDir.size(), packageDir) != 0) return nullptr;
  const Text key = IndexKey(TextView(source).substr(packageDir.size()));
  // A name the archive holds twice unpacks to its last entry.
  const VendorFile* found = nullptr;
  for (const auto& [name, file] : index) {
    if (name == key) found = &file;
  }
  return found;
}

bool HoldsVendorBytes(FileSystem& files, const Text& path, const VendorFile& expected, Text* reason) {
  Text message;
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path, &message);
  if (!file) {
    *reason = u"无法读取 " + EscapeControls(path) + u"：" + message;
    return false;
  }
  constexpr size_t kChunk = 1 << 16;
  auto buffer = std::make_unique<uint8_t[]>(kChunk);
  const uint64_t size = file->Size();
  uLong crc = crc32(0, nullptr, 0);
  // A size mismatch skips reading entirely; an empty file leaves crc at zlib's initial 0.
  for (uint64_t offset = 0; offset < size && size == expected.size;) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(kChunk, size - offset));
    if (!file->ReadAt(offset, buffer.get(), piece)) {
      *reason = u"无法读取 " + EscapeControls(path);
      return false;
    }
    crc = crc32(crc, buffer.get(), static_cast<uInt>(piece));
    offset += piece;
  }
  if (size != expected.size || crc != expected.crc32) {
    *reason = u"内容与安装程序内置的安装包不符（启动后被其他程序改动），未安装";
    return false;
  }
  return true;
}
