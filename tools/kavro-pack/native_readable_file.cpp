/*
 * Reads an open stdio file at any offset by seeking before each read, and a read succeeds only
 * when every requested byte arrives.
 */
#include "tools/kavro-pack/native_files.h"

uint64_t NativeReadableFile::Size() {
  // A size of zero is returned when seeking to the end fails.
  if (std::fseek(file_.get(), 0, SEEK_END) != 0) return 0;
  return TellOf(file_.get());
}

bool NativeReadableFile::ReadAt(uint64_t offset, void* data, size_t size) {
  return SeekTo(file_.get(), offset) && std::fread(data, 1, size, file_.get()) == size;
}
