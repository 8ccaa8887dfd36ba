// What the package tests share: reading back what landed on disk, through the
// file system under test.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/resources.h"
#include "tests/fakes/fake_resources.h"
#include "tests/support/machine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_builder.h"

// The whole content of a file, or "<missing>".
std::string ReadWhole(FileSystem& files, const Text& path);
// Writes a file whole; false on failure.
bool WriteWhole(FileSystem& files, const Text& path, const std::string& data);
// Every path under a folder (ending with a backslash), relative to it, folders with a trailing backslash; links not followed.
std::set<Text> Tree(FileSystem& files, const Text& folder);
