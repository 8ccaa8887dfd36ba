// Holding a file or folder on Windows: a handle opened without FILE_SHARE_DELETE,
// so that nobody renames, deletes or replaces it while it is held; its final
// path from GetFinalPathNameByHandleW; deletion through the handle itself.
#include <windows.h>

#include "platform/win32/file_system_win32.h"
#include "platform/win32/file_handles_win32.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/wide.h"

namespace {

// "\\?\C:\..." becomes "C:\...", "\\?\UNC\server\share\..." becomes "\\server\share\...".
Text PlainPath(Text path) {
  if (path.rfind(u"\\\\?\\UNC\\", 0) == 0) return u"\\" + path.substr(7);
  if (path.rfind(u"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

class Win32HeldEntry : public HeldEntry {
 public:
  explicit Win32HeldEntry(HANDLE handle) : handle_(handle) {}

  bool IsFolder() override {
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(handle_.get(), &information) &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  Text FinalPath() override {
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD needed = GetFinalPathNameByHandleW(handle_.get(), nullptr, 0, flags);
    if (needed == 0) return Text();
    Text path(needed, u'\0');
    DWORD length = GetFinalPathNameByHandleW(handle_.get(), reinterpret_cast<wchar_t*>(path.data()), needed, flags);
    if (length == 0 || length >= needed) return Text();
    path.resize(length);
    return PlainPath(std::move(path));
  }

  bool Delete(Text* systemMessage) override {
    if (IsFolder()) {
      if (systemMessage) *systemMessage = u"A folder is not deleted as a file.";
      return false;
    }
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (SetFileInformationByHandle(handle_.get(), FileDispositionInfo, &disposition, sizeof disposition)) return true;
    if (systemMessage) *systemMessage = SystemMessage(GetLastError());
    return false;
  }

 private:
  ScopedHandle handle_;
};

}  // namespace

std::unique_ptr<HeldEntry> Win32FileSystem::Hold(const Text& path, bool forDeleting, Text* systemMessage) {
  // FILE_FLAG_BACKUP_SEMANTICS lets the same call open a folder.
  HANDLE handle = CreateFileW(Wide(path),
                              FILE_READ_ATTRIBUTES | SYNCHRONIZE | (forDeleting ? DELETE : 0),
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                              nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    if (systemMessage) *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  return std::make_unique<Win32HeldEntry>(handle);
}
