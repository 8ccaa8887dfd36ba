/*
 * Answers profile reads from sections held in memory, in the shape of the Windows string call. A
 * null section lists the section names, and a null key lists that section's key names. Otherwise
 * the key's value, or the fallback, is copied and cut to the buffer. The file argument is ignored
 * and every write fails.
 */
#include "tests/fakes/fake_profile_api.h"

#include <algorithm>

namespace {

// Copies a list of NUL-terminated names ended by a second NUL, cut like the Windows call cuts it.
uint32_t CopyList(const std::vector<Text>& names, char16_t* buffer, uint32_t size) {
  Text list;
  for (const Text& name : names) list += name + u'\0';
  // When the list and its final NUL do not fit, it is cut to size - 2 characters and ended with
  // two NULs, and size - 2 is returned. With size 5 and names ab and cd, the six-character list
  // becomes ab, NUL, NUL, NUL, and 3 is returned.
  if (list.size() + 1 > size) {
    list.resize(size - 2);
    list += u'\0';
    std::copy(list.begin(), list.end(), buffer);
    buffer[size - 1] = 0;
    return size - 2;
  }
  std::copy(list.begin(), list.end(), buffer);
  buffer[list.size()] = 0;
  // An empty list still needs its double NUL, so the second slot is set as well.
  if (list.empty()) buffer[1] = 0;
  return static_cast<uint32_t>(list.size());
}

}  // namespace

void FakeProfileApi::AddSection(const Text& name, std::vector<std::pair<Text, Text>> entries) {
  sections_.push_back({name, std::move(entries)});
}

const FakeProfileApi::Section* FakeProfileApi::Find(const Text& name) const {
  for (const Section& section : sections_) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

uint32_t FakeProfileApi::GetString(const char16_t* section, const char16_t* key, const char16_t* fallback,
                                     char16_t* buffer, uint32_t size, const char16_t*) {
  if (!section) {
    std::vector<Text> names;
    for (const Section& s : sections_) names.push_back(s.name);
    return CopyList(names, buffer, size);
  }
  const Section* found = Find(section);
  if (!key) {
    std::vector<Text> names;
    if (found) {
      for (const auto& entry : found->entries) names.push_back(entry.first);
    }
    return CopyList(names, buffer, size);
  }
  Text value = fallback ? fallback : u"";
  if (found) {
    for (const auto& entry : found->entries) {
      if (entry.first == key) {
        value = entry.second;
        break;
      }
    }
  }
  // A value that is too long is cut to size - 1 characters so that its NUL fits. The count
  // returned leaves the NUL out.
  if (value.size() >= size) value.resize(size - 1);
  std::copy(value.begin(), value.end(), buffer);
  buffer[value.size()] = 0;
  return static_cast<uint32_t>(value.size());
}

bool FakeProfileApi::WriteString(const char16_t*, const char16_t*, const char16_t*, const char16_t*) {
  // The package configuration is never written.
  return false;
}
