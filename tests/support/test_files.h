// Reading and writing real files by the Windows paths the product uses, with
// the standard library, independently of the file system under test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

// The standard library's path for a Windows path (backslashes become slashes on Linux).
std::filesystem::path NativePath(const Text& path);

void WriteTestFile(const Text& path, std::string_view content);
std::optional<std::string> ReadTestFile(const Text& path);
bool TestFileExists(const Text& path);
bool TestFolderExists(const Text& path);
void MakeTestFolder(const Text& path);
void RemoveTestFile(const Text& path);
