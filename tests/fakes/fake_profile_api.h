// Profile files held in memory, answering in the shape of the Windows profile
// functions, so that the plan and support reading can be driven without files.
#pragma once

#include <utility>
#include <vector>

#include "platform/profile_api.h"
#include "platform/text.h"

class FakeProfileApi : public ProfileApi {
 public:
  // Adds a section (empty when entries is empty) in file order; the file holds nothing until then.
  void AddSection(const Text& name, std::vector<std::pair<Text, Text>> entries = {});

  uint32_t GetString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                     uint32_t size, const char16_t* file) override;
  bool WriteString(const char16_t* section, const char16_t* key, const char16_t* value,
                   const char16_t* file) override;

 private:
  struct Section {
    Text name;
    std::vector<std::pair<Text, Text>> entries;
  };
  const Section* Find(const Text& name) const;

  std::vector<Section> sections_;
};
