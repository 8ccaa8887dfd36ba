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
  uint64_t id = 0;  // the file's identity (file index, inode) where the listing gives it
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

// Who may enter a folder that OpenFolder::MakeSubfolder makes.
enum class FolderAccess {
  kInherited,       // as its parent says
  kElevatedOnly,    // Administrators and SYSTEM alone, Administrators its owner (mode 0700 elsewhere)
};

// A folder held open. What is done inside it is done relative to it, by name,
// and never follows a link: a folder or link that another program puts at its
// path afterwards changes nothing, and neither does one put at a name inside it.
// Names are single components, without separators.
class OpenFolder {
 public:
  virtual ~OpenFolder() = default;
  // The entries, "." and ".." left out, with their identities.
  virtual std::vector<FolderEntry> List() = 0;
  // The sub-folder name when it is a real folder, no link; when id is not 0,
  // only when it is still the entry of that identity. Null otherwise.
  virtual std::unique_ptr<OpenFolder> OpenSubfolder(const Text& name, uint64_t id) = 0;
  // A new sub-folder; fails when anything is at the name already.
  virtual std::unique_ptr<OpenFolder> MakeSubfolder(const Text& name, FolderAccess access, Text* systemMessage) = 0;
  // A new file; fails when anything is at the name already.
  virtual std::unique_ptr<WritableFile> CreateNewFile(const Text& name, Text* systemMessage) = 0;
  // An existing file that is no link.
  virtual std::unique_ptr<ReadableFile> OpenFile(const Text& name, Text* systemMessage) = 0;
  // Deletes the entry itself, its read-only mark cleared first: a link as the
  // link, a file, or an empty folder. False when nothing was deleted.
  virtual bool Remove(const Text& name) = 0;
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
  // The folder at path held open (links on the way to it followed, as the
  // path names them); null with the system's message when it is no folder.
  virtual std::unique_ptr<OpenFolder> OpenFolderAt(const Text& path, Text* systemMessage) = 0;
};
