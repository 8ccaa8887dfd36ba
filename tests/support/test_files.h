// Reading and writing real files by the Windows paths the product uses, with
// the standard library, independently of the file system under test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

// Writes the file whole, making its folders first.
void WriteTestFile(const Text& path, std::string_view content);
// Nothing when no file is there.
std::optional<std::string> ReadTestFile(const Text& path);
bool TestFileExists(const Text& path);
bool TestFolderExists(const Text& path);
void MakeTestFolder(const Text& path);
void RemoveTestFile(const Text& path);

// A file's bytes as Windows writes UTF-16 text: "\xFF\xFE", then the text in UTF-16LE.
std::string Utf16File(TextView text);
