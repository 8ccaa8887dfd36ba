// A profile (INI) file reached only through the profile API; it holds nothing
// but its path, so every read sees the file as it is now.
#pragma once

#include <vector>

#include "platform/profile_api.h"
#include "platform/text.h"

class ProfileFile {
 public:
  ProfileFile(ProfileApi& api, Text path) : api_(&api), path_(std::move(path)) {}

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
  ProfileApi* api_;
  Text path_;
};
