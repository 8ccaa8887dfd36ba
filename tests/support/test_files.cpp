/*
 * Reads, writes and checks real files by Windows-form paths, converting each through FsPath.
 * Queries use error codes, so a missing path gives false or nothing instead of an exception.
 */
#include "tests/support/test_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/machine.h"

namespace fs = std::filesystem;

void WriteTestFile(const Text& path, std::string_view content) {
  fs::path native = FsPath(path);
  // Parent folders are created first, so a test can write a deep path into an empty temporary
  // folder.
  fs::create_directories(native.parent_path());
  std::ofstream(native, std::ios::binary | std::ios::trunc)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::optional<std::string> ReadTestFile(const Text& path) {
  std::error_code error;
  if (!fs::is_regular_file(FsPath(path), error)) return std::nullopt;
  std::ifstream in(FsPath(path), std::ios::binary);
  // A file that exists but cannot be opened also gives nothing.
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TestFileExists(const Text& path) {
  std::error_code error;
  return fs::is_regular_file(FsPath(path), error);
}

bool TestFolderExists(const Text& path) {
  std::error_code error;
  return fs::is_directory(FsPath(path), error);
}

void MakeTestFolder(const Text& path) { fs::create_directories(FsPath(path)); }

void RemoveTestFile(const Text& path) {
  std::error_code error;
  fs::remove(FsPath(path), error);
}

// Relies on ToUtf16Le for the byte order after the byte-order mark.
std::string Utf16File(TextView text) { return "\xFF\xFE" + ToUtf16Le(text); }
