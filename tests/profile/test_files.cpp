#include "tests/profile/test_files.h"

#include "tests/support/test_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include "platform/win32/profile_api_win32.h"
#else
#include "platform/portable/profile_api_portable.h"
#endif

namespace fs = std::filesystem;

namespace {

class StdWritableFile : public WritableFile {
 public:
  explicit StdWritableFile(const fs::path& path) : stream_(path, std::ios::binary | std::ios::trunc) {}
  bool ok() const { return stream_.good(); }
  bool Write(const void* data, size_t size) override {
    stream_.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    stream_.flush();
    return stream_.good();
  }

 private:
  std::ofstream stream_;
};

}  // namespace

ProfileApi& TestProfileApi(unsigned codePage) {
#ifdef _WIN32
  (void)codePage;
  static Win32ProfileApi api;
  return api;
#else
  static PortableProfileApi western(1252);
  static PortableProfileApi chinese(936);
  return codePage == 936 ? chinese : western;
#endif
}

std::string Utf16File(TextView text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

void WriteBytes(const Text& path, const std::string& bytes) {
  std::ofstream(NativePath(path), std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

std::optional<std::string> ReadBytes(const Text& path) {
  std::error_code error;
  if (!fs::is_regular_file(NativePath(path), error)) return std::nullopt;
  std::ifstream stream(NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void CreateFolders(const Text& path) { fs::create_directories(NativePath(path)); }

uint32_t StdFileSystem::Attributes(const Text& path) {
  std::error_code error;
  fs::file_status status = fs::status(NativePath(path), error);
  if (error || !fs::exists(status)) return kInvalidAttributes;
  return fs::is_directory(status) ? kAttributeDirectory : kAttributeNormal;
}

bool StdFileSystem::MakeFolder(const Text& path, Text*) {
  std::error_code error;
  return fs::create_directory(NativePath(path), error);
}

std::unique_ptr<WritableFile> StdFileSystem::Create(const Text& path, Text* systemMessage) {
  auto file = std::make_unique<StdWritableFile>(NativePath(path));
  if (file->ok()) return file;
  *systemMessage = u"cannot create";
  return nullptr;
}
