#include "platform/win32/resources_win32.h"

#include <windows.h>

#include "platform/win32/wide.h"

// Resources stay mapped with the image for the life of the process: nothing to free.
bool Win32Resources::Rcdata(const Text& name, std::span<const uint8_t>* data) {
  HRSRC found = FindResourceW(nullptr, Wide(name), RT_RCDATA);
  if (!found) return false;
  HGLOBAL loaded = LoadResource(nullptr, found);
  if (!loaded) return false;
  DWORD size = SizeofResource(nullptr, found);
  const void* bytes = LockResource(loaded);
  if (!bytes) return false;
  *data = std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), size);
  return true;
}
