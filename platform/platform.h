// The operating-system services that the logic reaches, gathered in one place.
#pragma once

#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "platform/profile_api.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/wow64.h"

struct Platform {
  Registry& registry;
  Wow64& wow64;
  FileSystem& files;
  Folders& folders;
  Resources& resources;
  ProfileApi& profiles;
  Processes& processes;
};
