#include "platform/win32/file_system_win32.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/scoped_handle.h"

namespace {

const wchar_t* Wide(const Text& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// The system's words for an error, without the line break FormatMessageW ends them with.
Text SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  Text message;
  if (length && buffer) message.assign(reinterpret_cast<const char16_t*>(buffer), length);
  if (buffer) LocalFree(buffer);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' ')) {
    message.pop_back();
  }
  if (message.empty()) {
    std::string number = std::to_string(error);
    message = u"System error " + Text(number.begin(), number.end());
  }
  return message;
}

class ScopedFind {
 public:
  explicit ScopedFind(HANDLE handle) : handle_(handle) {}
  ~ScopedFind() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  ScopedFind(const ScopedFind&) = delete;
  ScopedFind& operator=(const ScopedFind&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// WriteFile and ReadFile count in DWORDs; large buffers go in pieces.
constexpr size_t kLargestPiece = 1u << 30;

class Win32WritableFile : public WritableFile {
 public:
  explicit Win32WritableFile(HANDLE handle) : handle_(handle) {}
  bool Write(const void* data, size_t size) override {
    auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
      DWORD piece = static_cast<DWORD>(std::min(size, kLargestPiece));
      DWORD written = 0;
      if (!WriteFile(handle_.get(), bytes, piece, &written, nullptr) || written == 0) return false;
      bytes += written;
      size -= written;
    }
    return true;
  }

 private:
  ScopedHandle handle_;
};

class Win32ReadableFile : public ReadableFile {
 public:
  explicit Win32ReadableFile(HANDLE handle) : handle_(handle) {}
  uint64_t Size() override {
    LARGE_INTEGER size;
    return GetFileSizeEx(handle_.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
  }
  bool ReadAt(uint64_t offset, void* data, size_t size) override {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
      OVERLAPPED at = {};
      at.Offset = static_cast<DWORD>(offset);
      at.OffsetHigh = static_cast<DWORD>(offset >> 32);
      DWORD piece = static_cast<DWORD>(std::min(size, kLargestPiece));
      DWORD got = 0;
      if (!ReadFile(handle_.get(), bytes, piece, &got, &at) || got == 0) return false;
      bytes += got;
      size -= got;
      offset += got;
    }
    return true;
  }

 private:
  ScopedHandle handle_;
};

}  // namespace

uint32_t Win32FileSystem::Attributes(const Text& path) { return GetFileAttributesW(Wide(path)); }

bool Win32FileSystem::SetAttributes(const Text& path, uint32_t attributes) {
  return SetFileAttributesW(Wide(path), attributes) != 0;
}

bool Win32FileSystem::MakeFolder(const Text& path, Text* systemMessage) {
  if (CreateDirectoryW(Wide(path), nullptr)) return true;
  if (systemMessage) *systemMessage = SystemMessage(GetLastError());
  return false;
}

bool Win32FileSystem::RemoveFolder(const Text& path) { return RemoveDirectoryW(Wide(path)) != 0; }

bool Win32FileSystem::RemoveFile(const Text& path) { return DeleteFileW(Wide(path)) != 0; }

bool Win32FileSystem::Copy(const Text& from, const Text& to, bool failIfExists, Text* systemMessage) {
  if (CopyFileW(Wide(from), Wide(to), failIfExists)) return true;
  if (systemMessage) *systemMessage = SystemMessage(GetLastError());
  return false;
}

std::vector<FolderEntry> Win32FileSystem::List(const Text& folder) {
  std::vector<FolderEntry> entries;
  Text pattern = folder;
  if (!pattern.empty() && pattern.back() != u'\\') pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found;
  ScopedFind find(FindFirstFileW(Wide(pattern), &found));
  if (find.get() == INVALID_HANDLE_VALUE) return entries;
  do {
    Text name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name == u"." || name == u"..") continue;
    entries.push_back({std::move(name), found.dwFileAttributes});
  } while (FindNextFileW(find.get(), &found));
  return entries;
}

std::unique_ptr<WritableFile> Win32FileSystem::Create(const Text& path, Text* systemMessage) {
  HANDLE handle = CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32WritableFile>(handle);
}

std::unique_ptr<ReadableFile> Win32FileSystem::OpenForReading(const Text& path, Text* systemMessage) {
  HANDLE handle = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32ReadableFile>(handle);
}
