#include "tests/package/package_fixture.h"

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#else
#include <unistd.h>
#endif

#include <cstring>

std::string ReadWhole(FileSystem& files, const Text& path) {
  Text message;
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path, &message);
  if (!file) return "<missing>";
  std::string data(file->Size(), '\0');
  if (!data.empty() && !file->ReadAt(0, data.data(), data.size())) return "<unreadable>";
  return data;
}

bool WriteWhole(FileSystem& files, const Text& path, const std::string& data) {
  Text message;
  std::unique_ptr<WritableFile> file = files.Create(path, &message);
  return file && file->Write(data.data(), data.size());
}

std::set<Text> Tree(FileSystem& files, const Text& folder) {
  std::set<Text> paths;
  for (const FolderEntry& entry : files.List(folder)) {
    if ((entry.attributes & kAttributeDirectory) && !(entry.attributes & kAttributeReparsePoint)) {
      paths.insert(entry.name + u"\\");
      for (const Text& inner : Tree(files, folder + entry.name + u"\\")) paths.insert(entry.name + u"\\" + inner);
    } else {
      paths.insert(entry.name);
    }
  }
  return paths;
}

#ifdef _WIN32
namespace {
// The mount-point layout of a reparse buffer, which mingw's user-mode headers lack.
struct MountPointBuffer {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
  wchar_t paths[1024];
};
}  // namespace

bool MakeFolderLink(const Text& link, const Text& target) {
  Text bare = link;
  if (bare.back() == u'\\') bare.pop_back();
  Text to = target;
  if (to.back() == u'\\') to.pop_back();
  if (!CreateDirectoryW(reinterpret_cast<const wchar_t*>(bare.c_str()), nullptr)) return false;
  HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(bare.c_str()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    RemoveDirectoryW(reinterpret_cast<const wchar_t*>(bare.c_str()));
    return false;
  }
  Text substitute = u"\\??\\" + to;
  MountPointBuffer buffer{};
  buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
  buffer.substituteOffset = 0;
  buffer.substituteLength = static_cast<WORD>(substitute.size() * 2);
  buffer.printOffset = static_cast<WORD>(buffer.substituteLength + 2);
  buffer.printLength = static_cast<WORD>(to.size() * 2);
  std::memcpy(buffer.paths, substitute.c_str(), substitute.size() * 2 + 2);
  std::memcpy(reinterpret_cast<char*>(buffer.paths) + buffer.printOffset, to.c_str(), to.size() * 2 + 2);
  buffer.dataLength = static_cast<WORD>(8 + buffer.printOffset + buffer.printLength + 2);
  DWORD returned = 0;
  BOOL made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, &buffer, buffer.dataLength + 8, nullptr, 0, &returned,
                              nullptr);
  CloseHandle(handle);
  if (!made || !(GetFileAttributesW(reinterpret_cast<const wchar_t*>(bare.c_str())) & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveDirectoryW(reinterpret_cast<const wchar_t*>(bare.c_str()));
    return false;
  }
  return true;
}
bool MakeHardLink(const Text& link, const Text& target) {
  return CreateHardLinkW(reinterpret_cast<const wchar_t*>(link.c_str()), reinterpret_cast<const wchar_t*>(target.c_str()),
                         nullptr);
}
#else
bool MakeHardLink(const Text& link, const Text& target) {
  auto native = [](const Text& path) {
    std::string utf8 = ToUtf8(path);
    for (char& c : utf8) {
      if (c == '\\') c = '/';
    }
    return utf8;
  };
  return ::link(native(target).c_str(), native(link).c_str()) == 0;
}

bool MakeFolderLink(const Text& link, const Text& target) {
  auto native = [](Text path) {
    if (path.back() == u'\\') path.pop_back();
    std::string utf8 = ToUtf8(path);
    for (char& c : utf8) {
      if (c == '\\') c = '/';
    }
    return utf8;
  };
  return symlink(native(target).c_str(), native(link).c_str()) == 0;
}
#endif
