#include "platform/platform.h"
#include "platform/portable/memory_registry.h"
#include "platform/portable/portable_folders.h"
#include "platform/portable/portable_resources.h"
#include "platform/portable/portable_wow64.h"
#include "platform/portable/posix_file_system.h"
#include "platform/portable/posix_processes.h"
#include "platform/portable/profile_api_portable.h"

Platform& SystemPlatform() {
  // Linux has no registry and no resources of its own: both start empty.
  static MemoryRegistry registry;
  static PortableWow64 wow64;
  static PosixFileSystem files;
  static PortableFolders folders;
  static PortableResources resources;
  // Packages are written by vendors on Chinese Windows, where the ANSI code page is 936.
  static PortableProfileApi profiles(936);
  static PosixProcesses processes;
  static Platform platform{registry, wow64, files, folders, resources, profiles, processes};
  return platform;
}
