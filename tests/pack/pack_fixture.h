// Package folders, stubs and command runs for kavro-pack's tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/test_files.h"
#include "tools/kavro-pack/commands.h"
#include "tools/kavro-pack/native_files.h"

// A fresh folder, removed with everything in it afterwards.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& path() const { return path_; }
  // Writes a file under the folder, making the folders on the way; "/" separates them.
  fs::path Write(const std::string& relative, const std::string& bytes) const;

 private:
  fs::path path_;
};

// One of the stubs built for the tests: "stub.exe" (with a package of its own) or "bare.exe".
fs::path TestStub(const char* name);

std::string ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::string& bytes);

// The text in code page 936 bytes, as a Chinese vendor's editor saves it.
std::string Gbk(TextView text);

// A configuration supporting X4 (32-bit plug-in) and X8_64 (64-bit plug-in).
Text SampleConfig();
// A package folder that lints clean: the sample configuration in UTF-16 and its files.
void WriteCleanPackage(const ScratchFolder& folder);

// Runs kavro-pack with the arguments; answers its exit status.
int Pack(std::vector<Text> arguments);
Text Arg(const fs::path& path);
