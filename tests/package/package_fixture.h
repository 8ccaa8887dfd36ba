// What the package tests share: the machine's own file system (the Win32 one
// under Wine, the POSIX one natively), resources that serve a test payload,
// and reading back what landed on disk.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/resources.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_builder.h"

#ifdef _WIN32
#include "platform/win32/file_system_win32.h"
#include "platform/win32/folders_win32.h"
using SystemFiles = Win32FileSystem;
using SystemFolders = Win32Folders;
// The test program carries no INSTALL resource, so the payload is served from memory.
class PayloadResources : public Resources {
 public:
  void Add(const Text& name, std::vector<uint8_t> bytes) { resources_[name] = std::move(bytes); }
  bool Rcdata(const Text& name, std::span<const uint8_t>* data) override {
    for (auto& [key, bytes] : resources_) {
      if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char16_t a, char16_t b) {
            return (a | 0x20) == (b | 0x20);
          })) {
        *data = bytes;
        return true;
      }
    }
    return false;
  }

 private:
  std::map<Text, std::vector<uint8_t>> resources_;
};
#else
#include "platform/portable/portable_resources.h"
#include "platform/portable/portable_folders.h"
#include "platform/portable/posix_file_system.h"
using SystemFiles = PosixFileSystem;
using SystemFolders = PortableFolders;
using PayloadResources = PortableResources;
#endif

// The whole content of a file, or "<missing>".
std::string ReadWhole(FileSystem& files, const Text& path);
// Writes a file whole; false on failure.
bool WriteWhole(FileSystem& files, const Text& path, const std::string& data);
// Every path under a folder (ending with a backslash), relative to it, folders with a trailing backslash; links not followed.
std::set<Text> Tree(FileSystem& files, const Text& folder);
// A link to a folder: a symbolic link natively, a junction on Windows. False when unsupported.
bool MakeFolderLink(const Text& link, const Text& target);
// A second name for an existing file (a hard link). False when unsupported.
bool MakeHardLink(const Text& link, const Text& target);
