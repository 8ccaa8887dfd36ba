/*
 * Parses enough of a Windows PE file to locate its sections and resources. ReadPeImage checks the
 * DOS and PE headers and keeps the first SizeOfHeaders bytes and the section table in a PeImage.
 * It raises on any layout that would let later reads run past the file. PeImage's lookups map RVAs
 * to sections and file offsets. ReadResources reads the resource directory once and walks its
 * three-level tree inside that buffer, and FindPayload picks the installer's package from the
 * result.
 */
#include "tools/kavro-pack/pe_image.h"

#include <functional>

#include "platform/error.h"
#include "platform/text_case.h"
#include "tools/kavro-pack/byte_order.h"

namespace {

constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint32_t kSectionHeaderSize = 40;
// Caps the total entries the walk visits, so a tree whose entries share subdirectories cannot
// multiply the work without bound.
constexpr int kMaxTreeEntries = 1 << 16;

[[noreturn]] void NotPe(const Text& label, TextView why) {
  Raise(u"\"" + label + u"\" is not a Windows executable (" + Text(why) + u").");
}

std::vector<uint8_t> ReadBytes(ReadableFile& file, uint64_t offset, size_t size, const Text& label) {
  std::vector<uint8_t> bytes(size);
  if (offset > file.Size() || size > file.Size() - offset || !file.ReadAt(offset, bytes.data(), size)) {
    Raise(u"\"" + label + u"\" is cut short or cannot be read.");
  }
  return bytes;
}

}  // namespace

uint32_t PeImage::DirectoryRva(int index) const {
  // An index at or past the count reads as 0, an absent directory. ReadPeImage trims
  // directoryCount so that every slot below it lies within headers.
  return static_cast<uint32_t>(index) < directoryCount ? Get32(&headers[dataDirectories + 8 * index]) : 0;
}

uint32_t PeImage::DirectorySize(int index) const {
  return static_cast<uint32_t>(index) < directoryCount ? Get32(&headers[dataDirectories + 8 * index + 4]) : 0;
}

const PeSection* PeImage::SectionOf(uint32_t rva) const {
  for (const PeSection& section : sections) {
    uint32_t extent = std::max(section.virtualSize, section.rawSize);
    if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) return &section;
  }
  return nullptr;
}

std::optional<uint64_t> PeImage::FileOffsetOf(uint32_t rva, uint32_t size) const {
  const PeSection* section = SectionOf(rva);
  if (!section) return std::nullopt;
  uint64_t within = rva - section->virtualAddress;
  // Bytes past rawSize exist only in memory and not in the file, so an RVA range reaching there
  // gives nullopt; within + size is 64-bit and cannot wrap.
  if (within + size > section->rawSize) return std::nullopt;
  return section->rawPointer + within;
}

PeImage ReadPeImage(ReadableFile& file, const Text& label) {
  PeImage image{};
  image.fileSize = file.Size();
  if (image.fileSize < 64) NotPe(label, u"too short");
  std::vector<uint8_t> dos = ReadBytes(file, 0, 64, label);
  if (dos[0] != 'M' || dos[1] != 'Z') NotPe(label, u"no MZ header");
  uint32_t pe = Get32(&dos[60]);
  if (pe > image.fileSize || image.fileSize - pe < 24) NotPe(label, u"no PE header");
  std::vector<uint8_t> signature = ReadBytes(file, pe, 24, label);
  if (Get32(&signature[0]) != 0x00004550) NotPe(label, u"no PE signature");
  image.coffHeader = pe + 4;
  // The 20-byte COFF header follows the 4-byte signature. Its section count at COFF offset 2
  // therefore lies at 6, and the optional header size at COFF offset 16 lies at 20.
  uint16_t sectionCount = Get16(&signature[6]);
  uint16_t optionalSize = Get16(&signature[20]);
  image.optionalHeader = pe + 24;
  image.sectionTable = image.optionalHeader + optionalSize;
  std::vector<uint8_t> optional = ReadBytes(file, image.optionalHeader, optionalSize, label);
  if (optionalSize < 2) NotPe(label, u"no optional header");
  uint16_t magic = Get16(&optional[0]);
  if (magic != kMagicPe32 && magic != kMagicPe32Plus) NotPe(label, u"unknown optional header");
  uint32_t directoryStart = magic == kMagicPe32 ? 96 : 112;
  if (optionalSize < directoryStart) NotPe(label, u"optional header cut short");
  image.fileAlignment = Get32(&optional[36]);
  image.sectionAlignment = Get32(&optional[32]);
  uint32_t sizeOfHeaders = Get32(&optional[60]);
  // Data directories start at 96 in PE32 and at 112 in PE32+, with their count in the 4 bytes
  // before them. The count is trimmed to what fits: a 224-byte PE32 header holds (224 - 96) / 8 =
  // 16, whatever the field says.
  image.directoryCount = std::min<uint32_t>(Get32(&optional[directoryStart - 4]), (optionalSize - directoryStart) / 8);
  image.dataDirectories = image.optionalHeader + directoryStart;
  uint64_t tableEnd = image.sectionTable + uint64_t{sectionCount} * kSectionHeaderSize;
  if (tableEnd > sizeOfHeaders || sizeOfHeaders > image.fileSize) NotPe(label, u"damaged section table");
  if (image.fileAlignment == 0 || image.sectionAlignment == 0 || (image.fileAlignment & (image.fileAlignment - 1)) ||
      (image.sectionAlignment & (image.sectionAlignment - 1))) {
    NotPe(label, u"damaged alignment");
  }
  image.headers = ReadBytes(file, 0, sizeOfHeaders, label);
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint8_t* h = &image.headers[image.sectionTable + i * kSectionHeaderSize];
    PeSection section;
    section.name.assign(reinterpret_cast<const char*>(h), strnlen(reinterpret_cast<const char*>(h), 8));
    section.virtualSize = Get32(h + 8);
    section.virtualAddress = Get32(h + 12);
    section.rawSize = Get32(h + 16);
    section.rawPointer = Get32(h + 20);
    section.characteristics = Get32(h + 36);
    // A section with no raw data is kept without a file check. Any other section must end within
    // the file, which is tested by subtraction so a large value cannot overflow.
    if (section.rawSize && (section.rawPointer > image.fileSize || section.rawSize > image.fileSize - section.rawPointer)) {
      NotPe(label, u"a section lies past the end of the file");
    }
    image.sections.push_back(section);
  }
  return image;
}

Text ResourceId::ToText() const { return name.empty() ? FromUtf8(std::to_string(id)) : name; }

std::vector<Resource> ReadResources(ReadableFile& file, const PeImage& image, const Text& label) {
  std::vector<Resource> resources;
  uint32_t rva = image.DirectoryRva(kDirectoryResource);
  if (rva == 0) return resources;
  const PeSection* section = image.SectionOf(rva);
  if (!section || rva - section->virtualAddress >= section->rawSize) {
    Raise(u"The resource directory of \"" + label + u"\" lies outside its sections.");
  }
  uint64_t base = section->rawPointer + (rva - section->virtualAddress);
  // The buffer runs from the directory to the end of its section's raw data. Offsets in the tree
  // count from the directory, so they index the buffer directly.
  uint32_t limit = section->rawSize - (rva - section->virtualAddress);
  std::vector<uint8_t> tree = ReadBytes(file, base, limit, label);
  auto damaged = [&]() { Raise(u"The resource tree of \"" + label + u"\" is damaged."); };
  auto at = [&](uint32_t offset, uint32_t size) -> const uint8_t* {
    if (offset > tree.size() || size > tree.size() - offset) damaged();
    return &tree[offset];
  };
  int visited = 0;
  auto idOf = [&](uint32_t field) {
    ResourceId id;
    // With the high bit clear the field is a number. With it set, the low 31 bits point to a
    // 16-bit length followed by that many UTF-16 units.
    if (!(field & 0x80000000)) {
      id.id = static_cast<uint16_t>(field);
      return id;
    }
    uint32_t offset = field & 0x7FFFFFFF;
    uint16_t length = Get16(at(offset, 2));
    const uint8_t* chars = at(offset + 2, uint32_t{length} * 2);
    for (uint16_t i = 0; i < length; ++i) id.name += static_cast<char16_t>(Get16(chars + 2 * i));
    return id;
  };
  // Three levels: type, name, language.
  std::function<void(uint32_t, int, ResourceId, ResourceId)> walk = [&](uint32_t offset, int level, ResourceId type,
                                                                        ResourceId name) {
    const uint8_t* directory = at(offset, 16);
    uint32_t count = uint32_t{Get16(directory + 12)} + Get16(directory + 14);
    const uint8_t* entries = at(offset + 16, count * 8);
    for (uint32_t i = 0; i < count; ++i) {
      if (++visited > kMaxTreeEntries) damaged();
      uint32_t nameField = Get32(entries + 8 * i);
      uint32_t target = Get32(entries + 8 * i + 4);
      bool isDirectory = target & 0x80000000;
      // Entries on the type and name levels must point to subdirectories, and those on the
      // language level to data entries; anything else is damage.
      if (isDirectory != (level < 2)) damaged();
      if (level == 0) {
        walk(target & 0x7FFFFFFF, 1, idOf(nameField), ResourceId());
      } else if (level == 1) {
        walk(target & 0x7FFFFFFF, 2, type, idOf(nameField));
      } else {
        const uint8_t* data = at(target, 16);
        // The data entry holds the RVA at 0, the size at 4 and the code page at 8. The language is
        // the low 16 bits of the entry's name field.
        resources.push_back({type, name, static_cast<uint16_t>(nameField), Get32(data + 8), Get32(data), Get32(data + 4)});
      }
    }
  };
  walk(0, 0, ResourceId(), ResourceId());
  return resources;
}

const Resource* FindPayload(const std::vector<Resource>& resources) {
  for (const Resource& resource : resources) {
    // Only a numbered RCDATA type whose text name matches "install" in any letter case is taken,
    // the first such in tree order. Numbered names have empty text, so they never match.
    if (resource.type.id == kResourceRcdata && resource.type.name.empty() &&
        LowerCase(resource.name.name) == u"install") {
      return &resource;
    }
  }
  return nullptr;
}
