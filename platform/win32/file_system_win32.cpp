/*
 * Implements the path-based file system service on Win32. Each method converts its Text path with
 * Wide, calls the matching Win32 function, and reports failure as false or null. Where a caller
 * passes a systemMessage, the text comes from SystemMessage on GetLastError, taken right after the
 * failing call. Folder contents come from a FindFirstFileW and FindNextFileW walk, and opening a
 * folder by handle is handed to OpenFolderByPath.
 */
#include "platform/win32/file_system_win32.h"

#include <windows.h>

#include "platform/win32/file_handles_win32.h"
#include "platform/win32/open_folder_win32.h"
#include "platform/win32/wide.h"

// A missing or unreadable path answers INVALID_FILE_ATTRIBUTES, not zero, so callers must test for
// that value.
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
  // The backslash is added only when it is missing, so both "C:\Temp" and "C:\Temp\" search
  // "C:\Temp\*". An empty folder text gives "*", which searches the current folder.
  if (!pattern.empty() && pattern.back() != u'\\') pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found;
  ScopedFind find(FindFirstFileW(Wide(pattern), &found));
  // A folder that cannot be searched gives an empty list, the same as an empty folder.
  if (find.get() == INVALID_HANDLE_VALUE) return entries;
  do {
    Text name(reinterpret_cast<const char16_t*>(found.cFileName));
    // The search also reports the folder itself and its parent as . and .., and these are not
    // entries.
    if (name == u"." || name == u"..") continue;
    entries.push_back({std::move(name), found.dwFileAttributes});
  } while (FindNextFileW(find.get(), &found));
  return entries;
}

std::unique_ptr<WritableFile> Win32FileSystem::Create(const Text& path, Text* systemMessage) {
  // CREATE_ALWAYS empties an existing file. FILE_SHARE_READ lets others read the file while it is
  // being written.
  HANDLE handle = CreateFileW(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32WritableFile>(ScopedHandle(handle));
}

std::unique_ptr<ReadableFile> Win32FileSystem::OpenForReading(const Text& path, Text* systemMessage) {
  // OPEN_EXISTING fails rather than creating a file. Because only reading is shared, the open
  // fails while another handle holds the file for writing.
  HANDLE handle = CreateFileW(Wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32ReadableFile>(ScopedHandle(handle));
}

std::unique_ptr<OpenFolder> Win32FileSystem::OpenFolderAt(const Text& path, Text* systemMessage) {
  return OpenFolderByPath(path, systemMessage);
}
