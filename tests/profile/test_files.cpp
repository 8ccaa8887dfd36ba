/*
 * Gives the profile tests a profile API and byte-level file helpers built on std::filesystem, with
 * each Text path converted by NativePath. Outside Windows, TestProfileApi keeps one engine per
 * supported code page for the whole run. On Windows, one object backed by the system serves every
 * code page.
 */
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

ProfileApi& TestProfileApi(unsigned codePage) {
#ifdef _WIN32
  (void)codePage;
  static Win32ProfileApi api;
  return api;
#else
  static PortableProfileApi western(1252);
  static PortableProfileApi chinese(936);
  // Any code page other than 936 gets the 1252 engine, so a request for 437 also reads as 1252.
  return codePage == 936 ? chinese : western;
#endif
}

std::string Utf16File(TextView text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    // Each unit is written low byte first, so u'A' (0x0041) becomes "A" followed by a zero byte.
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
  // The error-code overload does not throw, so a missing path or a folder both give nothing.
  if (!fs::is_regular_file(NativePath(path), error)) return std::nullopt;
  std::ifstream stream(NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void CreateFolders(const Text& path) { fs::create_directories(NativePath(path)); }
