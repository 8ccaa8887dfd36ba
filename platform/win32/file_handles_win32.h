// The Win32 file objects that both the path-based service and the folders
// held open hand out, and the system's words for an error.
#pragma once

#include <windows.h>

#include "platform/file_system.h"
#include "platform/win32/scoped_handle.h"

// FormatMessageW's text for a Windows error, without its closing line break.
Text SystemMessage(DWORD error);

class Win32WritableFile : public WritableFile {
 public:
  explicit Win32WritableFile(ScopedHandle handle) : handle_(std::move(handle)) {}
  bool Write(const void* data, size_t size) override;

 private:
  ScopedHandle handle_;
};

class Win32ReadableFile : public ReadableFile {
 public:
  explicit Win32ReadableFile(ScopedHandle handle) : handle_(std::move(handle)) {}
  uint64_t Size() override;
  bool ReadAt(uint64_t offset, void* data, size_t size) override;

 private:
  ScopedHandle handle_;
};
