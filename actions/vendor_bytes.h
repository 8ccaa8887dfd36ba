// The vendor's bytes: what the embedded archive says each package file holds.
// The unpacked copy under the user's temporary folder can be changed by any
// program of the user between start and click; the archive inside the running
// executable cannot, so it alone says what may reach a host folder.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/resources.h"
#include "platform/text.h"

struct VendorFile {
  uint64_t size;
  uint32_t crc32;
};

// By path below the package folder, backslashes between folders, lower case.
using VendorIndex = std::vector<std::pair<Text, VendorFile>>;

// The files of the embedded archive; raises an Error when it is missing or damaged.
VendorIndex ReadVendorIndex(Resources& resources);

// The archive's record of the package file at source, a path below packageDir; null when it has none.
const VendorFile* FindVendorFile(const VendorIndex& index, const Text& packageDir, const Text& source);

// Whether the file at path holds exactly the vendor's bytes; when not, why, in *reason.
bool HoldsVendorBytes(FileSystem& files, const Text& path, const VendorFile& expected, Text* reason);
