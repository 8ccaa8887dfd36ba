// The package configuration and the host's ConfigDir text are read, not
// written by us: any configuration bytes and any host root must give the
// support flags without fault and either an install plan or an Error, and every
// planned path must stay under the package folder and the install root.
//
// Input: the host root and the package folder (UTF-16), then the
// configuration's bytes; a flags byte at the end picks the code page, a
// UTF-16 mark and the edition.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/check.h"
#include "editions/install_plan.h"
#include "editions/support_flags.h"
#include "platform/error.h"
#include "platform/absolute_path.h"
#include "platform/path_rules.h"
#include "platform/profile_engine.h"

namespace {

// The configuration as the portable engine reads it, straight from memory.
class BytesProfileApi : public ProfileApi {
 public:
  BytesProfileApi(std::string bytes, unsigned codePage) : bytes_(std::move(bytes)), codePage_(codePage) {}

  uint32_t GetString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                     uint32_t size, const char16_t*) override {
    return ProfileRead(bytes_, codePage_, section, key, fallback, buffer, size);
  }
  // Nothing writes the package configuration.
  bool WriteString(const char16_t*, const char16_t*, const char16_t*, const char16_t*) override {
    FailCheck(__FILE__, __LINE__, "the configuration was written");
  }

 private:
  std::string bytes_;
  unsigned codePage_;
};

Text Units(const std::string& raw) { return FromUtf16Le(raw); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  uint8_t flags = input.ConsumeIntegral<uint8_t>();
  Text hostRoot = Units(input.ConsumeRandomLengthString(64));
  Text packageDir = Units(input.ConsumeRandomLengthString(64));
  std::string bytes = (flags & 1 ? "\xFF\xFE" : "") + input.ConsumeRemainingBytesAsString();
  BytesProfileApi api(std::move(bytes), flags & 2 ? 936 : 1252);
  ProfileFile config(api, u"install.ini");

  ReadSupportFlags(config);

  const EditionKey key = EditionCatalogue[(flags >> 2) % kEditionCount].key;
  std::optional<InstallPlan> plan;
  bool failed = false;
  try {
    plan = BuildInstallPlan(config, packageDir, key, hostRoot);
  } catch (const Error& error) {
    Check(!error.message.empty());
    failed = true;
  }

  // No host, or one whose install root is no full path: no plan.
  if (hostRoot.empty() || !IsAbsolutePath(InstallRootOf(hostRoot))) {
    Check(!plan && !failed);
    return 0;
  }
  // A failure hands back no plan at all.
  Check(failed != plan.has_value());
  if (failed) return 0;
  const Text installRoot = InstallRootOf(hostRoot);
  for (const auto& [source, destination] : *plan) {
    Check(source.starts_with(packageDir) && destination.starts_with(installRoot));
    // Each path takes one field of the entry, and fields end at ";".
    Check(source.find(u';', packageDir.size()) == Text::npos);
    Check(destination.find(u';', installRoot.size()) == Text::npos);
    // No entry climbs out of its folder.
    Check(!HasParentPart(TextView(source).substr(packageDir.size())) &&
          !HasParentPart(TextView(destination).substr(installRoot.size())));
  }
  // Every entry of the section makes one plan entry.
  Check(plan->size() == config.ReadSection(key).size());
  return 0;
}
