/*
 * Reads and writes files through their Win32 handles, and turns a Windows error code into readable
 * text. Write and ReadAt both loop over pieces of at most 1 GiB, because the Win32 calls count in
 * DWORDs. Both treat a transfer of zero bytes as failure, so the loop cannot repeat forever.
 * ReadAt passes the offset in an OVERLAPPED on each call, so it does not depend on the handle's
 * current file position.
 */
#include "platform/win32/file_handles_win32.h"

#include <algorithm>
#include <string>

namespace {

// WriteFile and ReadFile count in DWORDs; large buffers go in pieces.
constexpr size_t kLargestPiece = 1u << 30;

}  // namespace

Text SystemMessage(DWORD error) {
  wchar_t* buffer = nullptr;
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Frees the buffer that FormatMessageW allocated with LocalAlloc, on every return path.
  const ScopedLocalMemory owned(buffer);
  Text message;
  if (length && buffer) message.assign(reinterpret_cast<const char16_t*>(buffer), length);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n' || message.back() == u' ')) {
    message.pop_back();
  }
  // If the system has no text for the code, 12345 for example, the answer is "System error 12345".
  if (message.empty()) {
    std::string number = std::to_string(error);
    message = u"System error " + Text(number.begin(), number.end());
  }
  return message;
}

bool Win32WritableFile::Write(const void* data, size_t size) {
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

uint64_t Win32ReadableFile::Size() {
  LARGE_INTEGER size;
  // A failed size query reads as 0, the same as an empty file.
  return GetFileSizeEx(handle_.get(), &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

bool Win32ReadableFile::ReadAt(uint64_t offset, void* data, size_t size) {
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
