#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

std::filesystem::path NativePath(const Text& path) {
#ifdef _WIN32
  return fs::path(std::wstring(path.begin(), path.end()));
#else
  std::string utf8 = ToUtf8(path);
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return fs::path(utf8);
#endif
}
void WriteTestFile(const Text& path, std::string_view content) {
  fs::path native = NativePath(path);
  fs::create_directories(native.parent_path());
  std::ofstream(native, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::optional<std::string> ReadTestFile(const Text& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in || fs::is_directory(NativePath(path))) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestFileExists(const Text& path) {
  std::error_code error;
  return fs::is_regular_file(NativePath(path), error);
}

bool TestFolderExists(const Text& path) {
  std::error_code error;
  return fs::is_directory(NativePath(path), error);
}

void MakeTestFolder(const Text& path) { fs::create_directories(NativePath(path)); }

void RemoveTestFile(const Text& path) {
  std::error_code error;
  fs::remove(NativePath(path), error);
}
