// Files and folders on Linux for the native build and its tests: each
// backslash of a Windows path stands for a slash, and texts are UTF-8 on disk.
#pragma once

#include "platform/file_system.h"

class PosixFileSystem : public FileSystem {
 public:
  uint32_t Attributes(const Text& path) override;
  bool SetAttributes(const Text& path, uint32_t attributes) override;
  bool MakeFolder(const Text& path, Text* systemMessage = nullptr) override;
  bool RemoveFolder(const Text& path) override;
  bool RemoveFile(const Text& path) override;
  bool Copy(const Text& from, const Text& to, bool failIfExists, Text* systemMessage = nullptr) override;
  std::vector<FolderEntry> List(const Text& folder) override;
  std::unique_ptr<WritableFile> Create(const Text& path, Text* systemMessage) override;
  std::unique_ptr<ReadableFile> OpenForReading(const Text& path, Text* systemMessage) override;
  std::unique_ptr<HeldEntry> Hold(const Text& path, bool forDeleting, Text* systemMessage) override;
  std::unique_ptr<OpenFolder> OpenFolderAt(const Text& path, Text* systemMessage) override;
};
