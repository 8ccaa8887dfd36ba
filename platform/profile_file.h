// A profile (INI) file reached only through the profile API; it holds nothing
// but its path, so every read sees the file as it is now.
#pragma once

#include <vector>

#include "platform/file_system.h"
#include "platform/profile_api.h"
#include "platform/text.h"

class ProfileFile {
 public:
  ProfileFile(ProfileApi& api, Text path) : api_(&api), path_(std::move(path)) {}
  // A profile file that keeps every text it is given: a write to a missing file
  // first creates it as an empty UTF-16LE file with its byte-order mark (the
  // profile API would create it in the ANSI code page), and erasing from a
  // missing file leaves it missing.
  ProfileFile(ProfileApi& api, Text path, FileSystem& files) : api_(&api), path_(std::move(path)), files_(&files) {}

  const Text& FileName() const { return path_; }

  // At most 2047 characters; the default when the file, section or key is missing.
  Text ReadString(const Text& section, const Text& key, const Text& fallback) const;
  // Every key name of the section in file order; empty when file or section is missing.
  std::vector<Text> ReadSection(const Text& section) const;
  // The integer rule of ParseInteger; the default for anything else.
  int32_t ReadInteger(const Text& section, const Text& key, int32_t fallback) const;
  bool ReadBool(const Text& section, const Text& key, bool fallback) const;
  bool SectionExists(const Text& section) const;

  // Raise "Unable to write to %s" when the profile API refuses.
  void WriteString(const Text& section, const Text& key, const Text& value);
  void EraseSection(const Text& section);
  // Silent on failure.
  void DeleteKey(const Text& section, const Text& key);

 private:
  // True when a file system was given and finds nothing at the path.
  bool Missing() const;
  void CreateAsUtf16IfMissing();

  ProfileApi* api_;
  Text path_;
  FileSystem* files_ = nullptr;
};
