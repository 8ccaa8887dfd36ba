// The few services of the machine the packer runs on: files by native path,
// the console, and where the program itself lives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/file_system.h"
#include "platform/text.h"

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// An open file; closed when the owner goes.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// A path as a person reads it.
Text Display(const fs::path& path);
fs::path PathFrom(const Text& text);

// True for a symbolic link, and on Windows for any reparse point (a junction too).
bool IsLink(const fs::path& path);

// Opens an existing file for reading; a symbolic link is refused, never
// followed. Null with the system's message on failure.
FileHandle OpenForReading(const fs::path& path, Text* systemMessage);
// Creates or truncates a file for reading and writing; an executable one may be run where that matters.
FileHandle CreateForWriting(const fs::path& path, bool executable, Text* systemMessage);

// Moves a finished file over the target in one step, replacing what is there.
bool ReplaceWith(const fs::path& from, const fs::path& target, Text* systemMessage);

bool SeekTo(std::FILE* file, uint64_t offset);
uint64_t TellOf(std::FILE* file);
// Sets the file's length; the bytes past it go.
bool Truncate(std::FILE* file, uint64_t size);

// The folder of the running program, with which the stub is shipped.
fs::path OwnFolder();

// True when the stream writes to an interactive terminal.
bool IsTerminal(std::FILE* stream);
// Writes text to stdout or stderr: the console's own Unicode on Windows, UTF-8 elsewhere.
void WriteText(std::FILE* stream, TextView text);

// An open file read at any offset, as the archive reader reads.
class NativeReadableFile : public ReadableFile {
 public:
  explicit NativeReadableFile(FileHandle file) : file_(std::move(file)) {}
  uint64_t Size() override;
  bool ReadAt(uint64_t offset, void* data, size_t size) override;

 private:
  FileHandle file_;
};
