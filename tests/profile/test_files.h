// File helpers for the profile tests, on std::filesystem so that the same code
// runs natively and under Wine.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/profile_api.h"
#include "platform/text.h"

// The profile API under test: the Windows functions in a Windows build (ANSI
// code page 1252 under Wine's default locale), the engine elsewhere.
ProfileApi& TestProfileApi(unsigned codePage = 1252);

// "\xFF\xFE" followed by the text in UTF-16LE.
std::string Utf16File(TextView text);

void WriteBytes(const Text& path, const std::string& bytes);
// Nothing when no file is there.
std::optional<std::string> ReadBytes(const Text& path);
void CreateFolders(const Text& path);

// Just what the install record asks of a file system.
class StdFileSystem : public FileSystem {
 public:
  uint32_t Attributes(const Text& path) override;
  bool SetAttributes(const Text&, uint32_t) override { return false; }
  bool MakeFolder(const Text& path) override;
  bool RemoveFolder(const Text&) override { return false; }
  bool RemoveFile(const Text&) override { return false; }
  bool Copy(const Text&, const Text&, bool) override { return false; }
  std::vector<FolderEntry> List(const Text&) override { return {}; }
  std::unique_ptr<WritableFile> Create(const Text& path, Text* systemMessage) override;
  std::unique_ptr<ReadableFile> OpenForReading(const Text&, Text*) override { return nullptr; }
  std::unique_ptr<OpenFolder> OpenFolderAt(const Text&, Text*) override { return nullptr; }
};
