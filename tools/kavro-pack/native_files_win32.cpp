/*
 * Provides the packer's machine services over Win32 handles, each wrapped first in a CRT
 * descriptor and then in a stdio stream so the rest of the packer can use std::FILE. Paths are
 * handled as UTF-16 natively. Console output is written as UTF-16 directly, and text goes out as
 * UTF-8 only when the stream is redirected.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>

#include "platform/win32/scoped_handle.h"
#include "tools/kavro-pack/native_files.h"

namespace {

// Turns a Windows error code into text, falling back to "Windows error N"; trailing newlines,
// spaces and periods are trimmed so that callers can append their own full stop.
Text SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                    FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The buffer allocated by FormatMessageW is freed when owned goes.
  const ScopedLocalMemory owned(buffer);
  Text message = length ? Text(reinterpret_cast<const char16_t*>(buffer), length) : u"Windows error " +
                                                                                         FromUtf8(std::to_string(error));
  while (!message.empty() &&
         (message.back() == u'\n' || message.back() == u'\r' || message.back() == u' ' || message.back() == u'.')) {
    message.pop_back();
  }
  return message;
}

// A stream that owns the handle from then on; null when none can be made over it.
std::FILE* StreamOver(ScopedHandle handle, int flags, const char* mode) {
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags);
  // On failure the ScopedHandle still owns the handle and closes it.
  if (fd < 0) return nullptr;
  // The descriptor owns the handle now, and the stream the descriptor.
  handle.release();
  std::FILE* file = _fdopen(fd, mode);
  // Closing the descriptor also closes the handle it now owns.
  if (!file) _close(fd);
  return file;
}

}  // namespace

Text Display(const fs::path& path) {
  const std::wstring& native = path.native();
  return Text(reinterpret_cast<const char16_t*>(native.data()), native.size());
}

fs::path PathFrom(const Text& text) { return fs::path(std::wstring(text.begin(), text.end())); }

bool IsLink(const fs::path& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

FileHandle OpenForReading(const fs::path& path, Text* systemMessage) {
  // Opened as the link itself, so that a link is seen rather than followed.
  ScopedHandle handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!handle.valid()) {
    *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle.get(), &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    *systemMessage = u"it is a link, which is never followed";
    return nullptr;
  }
  std::FILE* file = StreamOver(std::move(handle), _O_RDONLY | _O_BINARY, "rb");
  if (!file) *systemMessage = u"the file cannot be read";
  return FileHandle(file);
}

FileHandle CreateForWriting(const fs::path& path, bool, Text* systemMessage) {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others out while the file is
  // being written; the executable flag has no use here.
  ScopedHandle handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  std::FILE* file = StreamOver(std::move(handle), _O_RDWR | _O_BINARY, "w+b");
  if (!file) *systemMessage = u"the file cannot be written";
  return FileHandle(file);
}

bool ReplaceWith(const fs::path& from, const fs::path& target, Text* systemMessage) {
  // MOVEFILE_WRITE_THROUGH returns only after the move has reached the disk.
  if (MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  *systemMessage = SystemMessage(GetLastError());
  return false;
}

bool SeekTo(std::FILE* file, uint64_t offset) { return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0; }
uint64_t TellOf(std::FILE* file) { return static_cast<uint64_t>(_ftelli64(file)); }
bool Truncate(std::FILE* file, uint64_t size) {
  return std::fflush(file) == 0 && _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

fs::path OwnFolder() {
  std::wstring path(32768, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A length equal to the buffer size means the path was cut short, so that case is treated as a
  // failure.
  if (length == 0 || length >= path.size()) return fs::path();
  path.resize(length);
  return fs::path(path).parent_path();
}

bool IsTerminal(std::FILE* stream) {
  DWORD mode;
  // GetConsoleMode succeeds only for a console handle, so a redirected stream counts as no
  // terminal.
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

void WriteText(std::FILE* stream, TextView text) {
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    // Flushing first keeps text already buffered in the stream ahead of the console write.
    std::fflush(stream);
    DWORD written;
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  std::string utf8 = ToUtf8(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
}
