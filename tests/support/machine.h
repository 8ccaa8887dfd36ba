// The real services of the machine the tests run on: the Win32 ones in the
// Windows build, the POSIX ones elsewhere. CMake builds the one implementation
// file of the target (win32/ or posix/), as it does for the product.
#pragma once

#include <filesystem>

#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/profile_api.h"
#include "platform/text.h"

FileSystem& MachineFiles();
Folders& MachineFolders();
Processes& MachineProcesses();
// The profile functions: natively the engine, reading files without a
// byte-order mark in that ANSI code page; on Windows the system's own, in the
// code page the system has (1252 under Wine's default locale).
ProfileApi& MachineProfiles(unsigned codePage);
// Whether those are the engine (natively), which answers in any code page and
// also for the cases Windows leaves open; false for Windows' own functions.
bool MachineProfilesAreTheEngine();

// The standard library's path for a Windows path, and back.
std::filesystem::path FsPath(const Text& path);
Text TextPath(const std::filesystem::path& path);
// A path of the build machine's file tree as this machine names it (under
// Wine the Linux root is drive Z:), in Windows form.
Text BuildMachinePath(const char* linuxPath);

// A link to a folder: a symbolic link natively, a junction on Windows. False when unsupported.
bool MakeFolderLink(const Text& link, const Text& target);
// A second name for an existing file (a hard link). False when unsupported.
bool MakeHardLink(const Text& link, const Text& target);
