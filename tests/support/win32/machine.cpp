/*
 * Supplies the test machine's services from the Win32 implementations as function-local statics.
 * Paths are converted by copying UTF-16 units into wide strings. Folder links are made as
 * junctions by writing a mount-point reparse point onto an empty folder.
 */
#include "tests/support/machine.h"

#include <windows.h>
#include <winioctl.h>

#include <cstring>

#include "platform/win32/file_system_win32.h"
#include "platform/win32/folders_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/profile_api_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide.h"

FileSystem& MachineFiles() {
  static Win32FileSystem files;
  return files;
}

Folders& MachineFolders() {
  static Win32Folders folders;
  return folders;
}

Processes& MachineProcesses() {
  static Win32Processes processes;
  return processes;
}

// The code page is ignored, because the system functions use whatever ANSI code page the system
// has.
ProfileApi& MachineProfiles(unsigned) {
  static Win32ProfileApi profiles;
  return profiles;
}

bool MachineProfilesAreTheEngine() { return false; }

std::filesystem::path FsPath(const Text& path) { return std::filesystem::path(std::wstring(path.begin(), path.end())); }

Text TextPath(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return Text(wide.begin(), wide.end());
}

Text BuildMachinePath(const char* linuxPath) {
  // The Linux root is mapped to drive Z:, so "/tmp/x" becomes "Z:\tmp\x".
  Text path = u"Z:" + FromUtf8(linuxPath);
  for (char16_t& c : path) {
    if (c == u'/') c = u'\\';
  }
  return path;
}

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
  // A junction needs an existing empty folder to hold its reparse data, so the folder is made
  // first and removed again on any failure below.
  if (!CreateDirectoryW(Wide(bare), nullptr)) return false;
  ScopedHandle handle(CreateFileW(Wide(bare), GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle.valid()) {
    RemoveDirectoryW(Wide(bare));
    return false;
  }
  Text substitute = u"\\??\\" + to;
  MountPointBuffer buffer{};
  buffer.tag = IO_REPARSE_TAG_MOUNT_POINT;
  buffer.substituteOffset = 0;
  buffer.substituteLength = static_cast<WORD>(substitute.size() * 2);
  // The print name starts two bytes past the substitute's length, just after its terminating null.
  buffer.printOffset = static_cast<WORD>(buffer.substituteLength + 2);
  buffer.printLength = static_cast<WORD>(to.size() * 2);
  std::memcpy(buffer.paths, substitute.c_str(), substitute.size() * 2 + 2);
  std::memcpy(reinterpret_cast<char*>(buffer.paths) + buffer.printOffset, to.c_str(), to.size() * 2 + 2);
  // The data length counts the four offset and length fields (8 bytes), both names and the final
  // null. DeviceIoControl is passed 8 more bytes for the tag, the length and the reserved field.
  buffer.dataLength = static_cast<WORD>(8 + buffer.printOffset + buffer.printLength + 2);
  DWORD returned = 0;
  BOOL made = DeviceIoControl(handle.get(), FSCTL_SET_REPARSE_POINT, &buffer, buffer.dataLength + 8, nullptr, 0,
                              &returned, nullptr);
  handle.reset();
  // Also checks the attribute, to confirm the folder really became a reparse point.
  if (!made || !(GetFileAttributesW(Wide(bare)) & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveDirectoryW(Wide(bare));
    return false;
  }
  return true;
}

bool MakeHardLink(const Text& link, const Text& target) { return CreateHardLinkW(Wide(link), Wide(target), nullptr); }
