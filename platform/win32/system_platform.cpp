/*
 * Makes the machine's Platform once from function-local statics and returns that same object on
 * every call.
 */
#include "platform/win32/system_platform.h"

#include "platform/win32/file_system_win32.h"
#include "platform/win32/folders_win32.h"
#include "platform/win32/processes_win32.h"
#include "platform/win32/profile_api_win32.h"
#include "platform/win32/registry_win32.h"
#include "platform/win32/resources_win32.h"
#include "platform/win32/wow64_win32.h"

Platform& SystemPlatform() {
  static Win32Registry registry;
  static Win32Wow64 wow64;
  static Win32FileSystem files;
  static Win32Folders folders;
  static Win32Resources resources;
  static Win32ProfileApi profiles;
  static Win32Processes processes;
  // Made last, so it is destroyed first: statics end in reverse order, and the services outlive
  // the Platform that refers to them.
  static Platform platform{registry, wow64, files, folders, resources, profiles, processes};
  return platform;
}
