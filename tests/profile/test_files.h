// File helpers for the profile tests, on std::filesystem so that the same code
// runs natively and under Wine.
#pragma once

#include <optional>
#include <string>

#include "platform/profile_api.h"
#include "platform/text.h"

// The profile API under test: the Windows functions in a Windows build (ANSI
// code page 1252 under Wine's default locale), the engine elsewhere.
ProfileApi& TestProfileApi(unsigned codePage = 1252);

// "\xFF\xFE" followed by the text in UTF-16LE.
std::string Utf16File(TextView text);

void WriteBytes(const Text& path, const std::string& bytes);
// Nothing when no file is there.
std::optional<std::string> ReadBytes(const Text& path);
void CreateFolders(const Text& path);
