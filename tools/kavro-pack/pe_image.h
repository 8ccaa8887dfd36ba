// The parts of a PE executable that packing reads and rewrites: the headers,
// the section table and the resource tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/text.h"

enum : int {
  kDirectoryResource = 2,
  kDirectorySecurity = 4,
  kDirectoryBaseRelocation = 5,
};

enum : uint16_t {
  kResourceIcon = 3,
  kResourceRcdata = 10,
  kResourceGroupIcon = 14,
  kResourceVersion = 16,
  kResourceManifest = 24,
};

struct PeSection {
  std::string name;
  uint32_t virtualSize;
  uint32_t virtualAddress;
  uint32_t rawSize;
  uint32_t rawPointer;
  uint32_t characteristics;
};

struct PeImage {
  uint64_t fileSize;
  std::vector<uint8_t> headers;  // the first SizeOfHeaders bytes, section table included
  uint32_t coffHeader;           // offset of the COFF file header
  uint32_t optionalHeader;
  uint32_t sectionTable;
  uint32_t dataDirectories;      // offset of the first data directory
  uint32_t directoryCount;
  uint32_t fileAlignment;
  uint32_t sectionAlignment;
  std::vector<PeSection> sections;

  uint32_t DirectoryRva(int index) const;
  uint32_t DirectorySize(int index) const;
  // The section that holds the RVA, or null.
  const PeSection* SectionOf(uint32_t rva) const;
  // Where the RVA's bytes lie in the file; nullopt when the file holds none for it.
  std::optional<uint64_t> FileOffsetOf(uint32_t rva, uint32_t size) const;
};

// Raises an Error naming the file when it is not a PE executable.
PeImage ReadPeImage(ReadableFile& file, const Text& label);

// A resource type or name: a number, or a text when name is not empty.
struct ResourceId {
  uint16_t id = 0;
  Text name;

  bool operator==(const ResourceId&) const = default;
  Text ToText() const;
};

struct Resource {
  ResourceId type;
  ResourceId name;
  uint16_t language;
  uint32_t codePage;
  uint32_t rva;
  uint32_t size;
};

// Every resource of the image, in the order of its tree; empty when it has
// no resource directory. Raises an Error when the tree is damaged.
std::vector<Resource> ReadResources(ReadableFile& file, const PeImage& image, const Text& label);

// The RCDATA resource "INSTALL" (any language), where the installer finds its package.
const Resource* FindPayload(const std::vector<Resource>& resources);
