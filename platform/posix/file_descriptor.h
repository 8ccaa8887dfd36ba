// The owners of the POSIX descriptors the portable services use.
#pragma once

#include <dirent.h>
#include <unistd.h>

#include "platform/unique_handle.h"

// open and openat fail with -1, and any non-negative number is a descriptor.
struct FileDescriptorTraits {
  using Value = int;
  static Value None() { return -1; }
  static bool Valid(Value fd) { return fd >= 0; }
  static void Close(Value fd) { close(fd); }
};
using FileDescriptor = UniqueHandle<FileDescriptorTraits>;

// opendir and fdopendir give null on failure; closedir also closes the descriptor beneath the
// stream.
struct DirectoryStreamTraits {
  using Value = DIR*;
  static Value None() { return nullptr; }
  static bool Valid(Value dir) { return dir != nullptr; }
  static void Close(Value dir) { closedir(dir); }
};
using DirectoryStream = UniqueHandle<DirectoryStreamTraits>;
