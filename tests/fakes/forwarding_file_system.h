// A file system that hands every call to another one, so that a test that
// breaks one call overrides that one method and nothing else.
#pragma once

#include "platform/file_system.h"

// Holds only a reference, so the wrapped file system must outlive this one. Every method passes
// its arguments on unchanged and returns the inner result, including ownership of any file or
// folder object it makes.
class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}

  uint32_t Attributes(const Text& path) override { return inner_.Attributes(path); }
  bool SetAttributes(const Text& path, uint32_t attributes) override { return inner_.SetAttributes(path, attributes); }
  bool MakeFolder(const Text& path, Text* systemMessage = nullptr) override {
    return inner_.MakeFolder(path, systemMessage);
  }
  bool RemoveFolder(const Text& path) override { return inner_.RemoveFolder(path); }
  bool RemoveFile(const Text& path) override { return inner_.RemoveFile(path); }
  bool Copy(const Text& from, const Text& to, bool failIfExists, Text* systemMessage = nullptr) override {
    return inner_.Copy(from, to, failIfExists, systemMessage);
  }
  std::vector<FolderEntry> List(const Text& folder) override { return inner_.List(folder); }
  std::unique_ptr<WritableFile> Create(const Text& path, Text* systemMessage) override {
    return inner_.Create(path, systemMessage);
  }
  std::unique_ptr<ReadableFile> OpenForReading(const Text& path, Text* systemMessage) override {
    return inner_.OpenForReading(path, systemMessage);
  }
  std::unique_ptr<HeldEntry> Hold(const Text& path, bool forDeleting, Text* systemMessage) override {
    return inner_.Hold(path, forDeleting, systemMessage);
  }
  std::unique_ptr<OpenFolder> OpenFolderAt(const Text& path, Text* systemMessage) override {
    return inner_.OpenFolderAt(path, systemMessage);
  }

 protected:
  // Lets an overriding method in a subclass hand on to the wrapped file system the cases it does
  // not break.
  FileSystem& inner() { return inner_; }

 private:
  // Every call lands here. Replacing it would change the target of all the methods that are not
  // overridden.
  FileSystem& inner_;
};
