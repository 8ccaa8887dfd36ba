// Puts a package into a copy of the installer stub: the stub's resource
// section is rewritten with the archive as RCDATA "INSTALL" (language 1033)
// in place of the stub's own, every other resource kept as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "platform/file_system.h"
#include "platform/text.h"

// Writes the archive at the given offset of the output and answers its size.
using PayloadWriter = std::function<uint64_t(std::FILE* out, uint64_t offset)>;

// Refuses (with an Error naming the stub) a file that is no PE executable, one
// without resources, one that carries a signature, and one whose layout it
// cannot rewrite safely. The PE checksum of the result is updated.
void WriteInstaller(ReadableFile& stub, const Text& stubLabel, std::FILE* out, const Text& outLabel,
                    const PayloadWriter& writePayload);

// The PE checksum of a whole file, as the image's CheckSum field would hold it.
uint32_t ComputePeChecksum(std::FILE* file, uint32_t checksumOffset, const Text& label);
