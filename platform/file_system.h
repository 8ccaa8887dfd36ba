// Files and folders by Windows path (backslashes; on Linux each backslash
// stands for a slash). Folders are made one level at a time, as CreateDirectoryW does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/text.h"

enum : uint32_t {
  kInvalidAttributes = 0xFFFFFFFF,
  kAttributeReadOnly = 0x01,
  kAttributeHidden = 0x02,
  kAttributeSystem = 0x04,
  kAttributeDirectory = 0x10,
  kAttributeNormal = 0x80,
  kAttributeReparsePoint = 0x400,
};

struct FolderEntry {
  Text name;
  uint32_t attributes;
};

// A file open for writing; closed when the owner goes.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// A file open for reading at any offset; closed when the owner goes.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual uint64_t Size() = 0;
  virtual bool ReadAt(uint64_t offset, void* data, size_t size) = 0;
};

// A file or folder held open, the links on the way to it followed, so that
// where it really lies can be read and it can be deleted as itself. While it is
// held, no other program can rename, delete or replace it.
class HeldEntry {
 public:
  virtual ~HeldEntry() = default;
  virtual bool IsFolder() = 0;
  // Where the held object lies, as the system resolves it now (the final path
  // of the handle: links, junctions and short names resolved), in this
  // machine's path form; empty when the system cannot say.
  virtual Text FinalPath() = 0;
  // Deletes the held file itself, never a folder; it is gone once the holder
  // lets it go. False with the system's message when it cannot be deleted.
  virtual bool Delete(Text* systemMessage) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // GetFileAttributesW; kInvalidAttributes when nothing is there. A link reports
  // kAttributeReparsePoint and is never followed.
  virtual uint32_t Attributes(const Text& path) = 0;
  virtual bool SetAttributes(const Text& path, uint32_t attributes) = 0;
  // On failure the system's message goes to *systemMessage when one is given.
  virtual bool MakeFolder(const Text& path, Text* systemMessage = nullptr) = 0;
  virtual bool RemoveFolder(const Text& path) = 0;
  virtual bool RemoveFile(const Text& path) = 0;
  virtual bool Copy(const Text& from, const Text& to, bool failIfExists, Text* systemMessage = nullptr) = 0;
  // The entries of a folder, "." and ".." left out; empty when it cannot be read.
  virtual std::vector<FolderEntry> List(const Text& folder) = 0;
  // Creates or replaces a file (CREATE_ALWAYS); null with the system's message on failure.
  virtual std::unique_ptr<WritableFile> Create(const Text& path, Text* systemMessage) = 0;
  virtual std::unique_ptr<ReadableFile> OpenForReading(const Text& path, Text* systemMessage) = 0;
  // The file or folder at path held open (with the right to delete it when
  // forDeleting); null with the system's message when nothing can be held
  // there. A file system that cannot hold anything refuses every path.
  virtual std::unique_ptr<HeldEntry> Hold(const Text& /*path*/, bool /*forDeleting*/, Text* systemMessage) {
    if (systemMessage) *systemMessage = u"This file system cannot hold a file open.";
    return nullptr;
  }
};
