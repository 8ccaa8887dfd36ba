#pragma once

#include "platform/file_system.h"

// Deletes the file at path; true only when a file was there and is gone.
bool DeleteIfExists(FileSystem& files, const Text& path);
