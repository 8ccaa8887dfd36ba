/*
 * Reads and writes one profile file through the ProfileApi by its path alone. Values come back
 * through a 2048-unit buffer. Key lists are requested again with a doubled buffer until they fit.
 * When a FileSystem was given, a missing file is first created with just the UTF-16LE mark so that
 * the API then writes UTF-16. Without a FileSystem, every call goes straight to the API.
 */
#include "platform/profile_file.h"

#include "platform/error.h"
#include "platform/integer_text.h"

namespace {
constexpr uint32_t kValueBuffer = 2048;
}  // namespace

Text ProfileFile::ReadString(const Text& section, const Text& key, const Text& fallback) const {
  // 2048 units hold at most 2047 characters and the NUL.
  char16_t buffer[kValueBuffer];
  uint32_t count = api_->GetString(section.c_str(), key.c_str(), fallback.c_str(), buffer, kValueBuffer, path_.c_str());
  return Text(buffer, count);
}

std::vector<Text> ProfileFile::ReadSection(const Text& section) const {
  // The API answers size - 2 when the list did not fit: grow until it does.
  Text buffer(kValueBuffer, u'\0');
  uint32_t count;
  // With 2048 units an answer of 2046 means the list was cut, so the buffer grows to 4096 and the
  // whole call repeats.
  while ((count = api_->GetString(section.c_str(), nullptr, nullptr, buffer.data(), buffer.size(), path_.c_str())) ==
         buffer.size() - 2) {
    buffer.assign(buffer.size() * 2, u'\0');
  }
  std::vector<Text> keys;
  // count covers each name's own NUL but not the final one, so every find stops at the end of a
  // complete name.
  for (size_t at = 0; at < count;) {
    size_t end = buffer.find(u'\0', at);
    keys.emplace_back(buffer, at, end - at);
    at = end + 1;
  }
  return keys;
}

int32_t ProfileFile::ReadInteger(const Text& section, const Text& key, int32_t fallback) const {
  int32_t value;
  // A missing key reads as empty text; the fallback is used whenever ParseInteger rejects the
  // text.
  return ParseInteger(ReadString(section, key, u""), &value) ? value : fallback;
}

bool ProfileFile::ReadBool(const Text& section, const Text& key, bool fallback) const {
  // The fallback goes in as 1 or 0, and any nonzero result reads as true.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

// A section that exists but has no keys also answers false.
bool ProfileFile::SectionExists(const Text& section) const { return !ReadSection(section).empty(); }

void ProfileFile::WriteString(const Text& section, const Text& key, const Text& value) {
  // This must run before the API write, which then finds the mark and keeps the file in UTF-16.
  CreateAsUtf16IfMissing();
  if (!api_->WriteString(section.c_str(), key.c_str(), value.c_str(), path_.c_str())) {
    Raise(Format(u"Unable to write to %s", path_));
  }
}

void ProfileFile::EraseSection(const Text& section) {
  // Missing is false without a FileSystem, so in that case the API is always called.
  if (Missing()) return;
  if (!api_->WriteString(section.c_str(), nullptr, nullptr, path_.c_str())) {
    Raise(Format(u"Unable to write to %s", path_));
  }
}

void ProfileFile::DeleteKey(const Text& section, const Text& key) {
  if (Missing()) return;
  api_->WriteString(section.c_str(), key.c_str(), nullptr, path_.c_str());
}

// Without a FileSystem this is always false.
bool ProfileFile::Missing() const { return files_ && files_->Attributes(path_) == kInvalidAttributes; }

void ProfileFile::CreateAsUtf16IfMissing() {
  if (!Missing()) return;
  static const unsigned char kMark[] = {0xFF, 0xFE};
  Text systemMessage;
  std::unique_ptr<WritableFile> file = files_->Create(path_, &systemMessage);
  // The new file holds only the two-byte mark, which the profile engine reads as an empty UTF-16
  // file.
  if (!file || !file->Write(kMark, sizeof(kMark))) Raise(Format(u"Unable to write to %s", path_));
}
