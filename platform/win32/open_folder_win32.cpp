#include "platform/win32/open_folder_win32.h"

#include <windows.h>
#include <winternl.h>
#include <sddl.h>

#include <vector>

#include "platform/win32/file_handles_win32.h"
#include "platform/win32/proc_address.h"
#include "platform/win32/wide.h"

const wchar_t kElevatedOnlyFolderSddl[] = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;FR;;;OW)";

namespace {

constexpr ULONG kFolderAccess = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY |
                                FILE_READ_ATTRIBUTES | SYNCHRONIZE;
// A folder held open may be read and written by others, never renamed or
// deleted: its path keeps naming it for as long as it is held.
constexpr ULONG kHeldShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// One component: a separator would make NtCreateFile walk, and follow, the
// folders named before it.
bool IsSingleName(const Text& name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (char16_t c : name) {
    if (c == u'\\' || c == u'/') return false;
  }
  return true;
}

// The two native calls, found in ntdll, which every process has loaded. Taken
// at run time: ntdll's import library would also bring C library functions
// that clash with the ones the program links.
struct NativeCalls {
  using CreateFileCall = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK, PLARGE_INTEGER,
                                          ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
  using ToWin32ErrorCall = ULONG(NTAPI*)(NTSTATUS);
  CreateFileCall createFile;
  ToWin32ErrorCall toWin32Error;
};

const NativeCalls& Native() {
  static const NativeCalls calls = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return NativeCalls{LookUp<NativeCalls::CreateFileCall>(ntdll, "NtCreateFile"),
                       LookUp<NativeCalls::ToWin32ErrorCall>(ntdll, "RtlNtStatusToDosError")};
  }();
  return calls;
}

bool Information(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return GetFileInformationByHandle(handle, info) != 0;
}

// The attributes alone. GetFileInformationByHandle also asks for the volume's
// serial number, which under Wine is a round trip to another process: by far
// the dearest step of entering a folder.
bool AttributesOf(HANDLE handle, DWORD* attributes) {
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) return false;
  *attributes = basic.FileAttributes;
  return true;
}

uint64_t IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

bool IsRealFolder(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

class Win32OpenFolder : public OpenFolder {
 public:
  explicit Win32OpenFolder(ScopedHandle handle) : handle_(std::move(handle)) {}

  std::vector<FolderEntry> List() override {
    std::vector<FolderEntry> entries;
    std::vector<LONGLONG> buffer(8192);  // 64 KB, aligned for the records
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    while (GetFileInformationByHandleEx(handle_.get(), kind, buffer.data(),
                                        static_cast<DWORD>(buffer.size() * sizeof(LONGLONG)))) {
      kind = FileIdBothDirectoryInfo;
      auto* record = reinterpret_cast<const char*>(buffer.data());
      for (;;) {
        auto* info = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
        Text name(reinterpret_cast<const char16_t*>(info->FileName), info->FileNameLength / sizeof(WCHAR));
        if (name != u"." && name != u"..") {
          entries.push_back({std::move(name), info->FileAttributes, static_cast<uint64_t>(info->FileId.QuadPart)});
        }
        if (info->NextEntryOffset == 0) break;
        record += info->NextEntryOffset;
      }
    }
    return entries;
  }

  std::unique_ptr<OpenFolder> OpenSubfolder(const Text& name, uint64_t id) override {
    ScopedHandle folder;
    if (Open(name, kFolderAccess, kHeldShare, FILE_OPEN, FILE_DIRECTORY_FILE, nullptr, &folder) != 0) return nullptr;
    if (id == 0) {
      DWORD attributes;
      if (!AttributesOf(folder.get(), &attributes) || !IsRealFolder(attributes)) return nullptr;
    } else {
      BY_HANDLE_FILE_INFORMATION info;
      if (!Information(folder.get(), &info) || !IsRealFolder(info.dwFileAttributes) || IdentityOf(info) != id) {
        return nullptr;
      }
    }
    return std::make_unique<Win32OpenFolder>(std::move(folder));
  }

  std::unique_ptr<OpenFolder> MakeSubfolder(const Text& name, FolderAccess access, Text* systemMessage) override {
    ScopedLocalMemory descriptor;
    if (access == FolderAccess::kElevatedOnly) {
      PSECURITY_DESCRIPTOR made = nullptr;
      if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kElevatedOnlyFolderSddl, SDDL_REVISION_1, &made,
                                                                nullptr)) {
        *systemMessage = SystemMessage(GetLastError());
        return nullptr;
      }
      descriptor.reset(made);
    }
    ScopedHandle folder;
    // FILE_CREATE: the handle is that of the folder made here, never one put in its place.
    DWORD error = Open(name, kFolderAccess, kHeldShare, FILE_CREATE, FILE_DIRECTORY_FILE, descriptor.get(), &folder);
    if (error != 0) {
      *systemMessage = SystemMessage(error);
      return nullptr;
    }
    return std::make_unique<Win32OpenFolder>(std::move(folder));
  }

  std::unique_ptr<WritableFile> CreateNewFile(const Text& name, Text* systemMessage) override {
    ScopedHandle file;
    DWORD error = Open(name, GENERIC_WRITE, FILE_SHARE_READ, FILE_CREATE, FILE_NON_DIRECTORY_FILE, nullptr, &file);
    if (error != 0) {
      *systemMessage = SystemMessage(error);
      return nullptr;
    }
    return std::make_unique<Win32WritableFile>(std::move(file));
  }

  std::unique_ptr<ReadableFile> OpenFile(const Text& name, Text* systemMessage) override {
    ScopedHandle file;
    DWORD error = Open(name, GENERIC_READ, FILE_SHARE_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE, nullptr, &file);
    DWORD attributes;
    if (error == 0 && AttributesOf(file.get(), &attributes) && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      error = ERROR_CANT_ACCESS_FILE;
    }
    if (error != 0) {
      *systemMessage = SystemMessage(error);
      return nullptr;
    }
    return std::make_unique<Win32ReadableFile>(std::move(file));
  }

  bool Remove(const Text& name) override {
    ScopedHandle entry;
    if (Open(name, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
             FILE_OPEN, 0, nullptr, &entry) != 0) {
      return false;
    }
    // The handle is the entry itself, a link included, so its attributes are
    // the link's: clearing them reaches nothing beyond it.
    DWORD attributes;
    if (AttributesOf(entry.get(), &attributes) && (attributes & FILE_ATTRIBUTE_READONLY)) {
      FILE_BASIC_INFO basic = {};
      basic.FileAttributes = (attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) & ~DWORD{FILE_ATTRIBUTE_DIRECTORY |
                                                                                     FILE_ATTRIBUTE_REPARSE_POINT};
      if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
      SetFileInformationByHandle(entry.get(), FileBasicInfo, &basic, sizeof(basic));
    }
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(entry.get(), FileDispositionInfo, &disposition, sizeof(disposition)) != 0;
  }

 private:
  // NtCreateFile relative to this folder, never following a link at the name.
  // Answers 0 or the Windows error.
  DWORD Open(const Text& name, ACCESS_MASK access, ULONG share, ULONG disposition, ULONG options,
             PSECURITY_DESCRIPTOR descriptor, ScopedHandle* opened) {
    if (!IsSingleName(name) || name.size() > 0x7FFF) return ERROR_INVALID_NAME;
    const NativeCalls& native = Native();
    if (!native.createFile || !native.toWin32Error) return ERROR_CALL_NOT_IMPLEMENTED;
    UNICODE_STRING objectName;
    objectName.Length = static_cast<USHORT>(name.size() * sizeof(WCHAR));
    objectName.MaximumLength = objectName.Length;
    objectName.Buffer = const_cast<PWSTR>(Wide(name));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE, handle_.get(), descriptor);
    IO_STATUS_BLOCK status = {};
    HANDLE handle = nullptr;
    NTSTATUS result = native.createFile(&handle, access | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
                                   share, disposition, options | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT,
                                   nullptr, 0);
    if (result < 0) return native.toWin32Error(result);
    opened->reset(handle);
    return 0;
  }

  ScopedHandle handle_;
};

}  // namespace

std::unique_ptr<OpenFolder> OpenFolderByPath(const Text& path, Text* systemMessage) {
  // Others' handles on the temporary folder are common: share everything.
  ScopedHandle folder(CreateFileW(Wide(path), kFolderAccess,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.valid()) {
    *systemMessage = SystemMessage(GetLastError());
    return nullptr;
  }
  DWORD attributes;
  if (!AttributesOf(folder.get(), &attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    *systemMessage = SystemMessage(ERROR_DIRECTORY);
    return nullptr;
  }
  return std::make_unique<Win32OpenFolder>(std::move(folder));
}
