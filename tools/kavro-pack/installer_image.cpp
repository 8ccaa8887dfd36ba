/*
 * Turns an unsigned stub executable into an installer by rebuilding its resource section with the
 * package added as RCDATA INSTALL. WriteInstaller first checks that the stub's layout lets the
 * resources grow. It copies everything before the resource section, writes the tree that LayOut
 * builds, and lets the caller's writer append the package after it. It then moves the
 * base-relocation sections behind the package, patches the headers, and rewrites the tree with the
 * real package size in the same place. Last, it stores the PE checksum that ComputePeChecksum
 * reads back from the finished file, so the output stream must be readable as well as writable.
 */
#include "tools/kavro-pack/installer_image.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"
#include "tools/kavro-pack/byte_order.h"
#include "tools/kavro-pack/native_files.h"
#include "tools/kavro-pack/pe_image.h"

namespace {

constexpr uint16_t kLanguageEnglishUs = 1033;
// The high bit of a resource directory entry field: on the offset it marks a subdirectory, on the
// name field a string offset.
constexpr uint32_t kSubdirectory = 0x80000000;
// The section flag for initialized data, used below to total SizeOfInitializedData.
constexpr uint32_t kInitializedData = 0x00000040;

// This is the entry order a PE resource directory requires.
struct IdOrder {
  // Named entries come first, in the order of their texts, then numbered ones ascending.
  bool operator()(const ResourceId& a, const ResourceId& b) const {
    if (a.name.empty() != b.name.empty()) return !a.name.empty();
    if (!a.name.empty()) return a.name < b.name;
    return a.id < b.id;
  }
};

struct Leaf {
  uint32_t codePage;
  std::string bytes;  // empty and `payload` set for the package
  bool payload;
};

using Tree = std::map<ResourceId, std::map<ResourceId, std::map<uint16_t, Leaf>, IdOrder>, IdOrder>;

// Rounds up to a multiple: AlignUp(13, 8) is 16, and AlignUp(16, 8) stays 16. The alignment must
// not be zero.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The resource section laid out: the tree with every resource but the package
// in `head`, the package starting at `payloadOffset`.
struct Layout {
  std::string head;
  uint32_t payloadOffset;
};

// The layout does not depend on payloadSize, which only fills the payload's size field.
// WriteInstaller relies on this to write the head once with 0 and later overwrite it with bytes of
// the same length.
Layout LayOut(const Tree& tree, uint32_t sectionRva, uint32_t payloadSize) {
  // Sizes first, so that every offset is known when the tables are written.
  uint32_t directories = 16 + 8 * static_cast<uint32_t>(tree.size());
  uint32_t leaves = 0;
  std::vector<const ResourceId*> named;
  for (const auto& [type, names] : tree) {
    directories += 16 + 8 * static_cast<uint32_t>(names.size());
    if (!type.name.empty()) named.push_back(&type);
    for (const auto& [name, languages] : names) {
      directories += 16 + 8 * static_cast<uint32_t>(languages.size());
      leaves += static_cast<uint32_t>(languages.size());
      if (!name.name.empty()) named.push_back(&name);
    }
  }
  // Each directory is a 16-byte header plus 8 bytes per entry, followed by 16-byte data entries
  // and then the name strings. Example: one type, one name "INSTALL", one language gives
  // directories of 24 + 24 + 24 = 72 bytes and data entries from 72 to 88. The string takes 2 + 14
  // bytes up to 104, so data starts at 104.
  const uint32_t dataEntries = directories;
  uint32_t strings = dataEntries + 16 * leaves;
  // Keyed by the addresses of ids inside tree, so idField works only on references into tree
  // itself, which the loops below provide.
  std::map<const ResourceId*, uint32_t> stringAt;
  uint32_t at = strings;
  for (const ResourceId* id : named) {
    stringAt[id] = at;
    at += 2 + 2 * static_cast<uint32_t>(id->name.size());
  }
  uint32_t data = static_cast<uint32_t>(AlignUp(at, 8));

  std::string head(data, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(head.data());
  for (const auto& [id, offset] : stringAt) {
    Put16(bytes + offset, static_cast<uint16_t>(id->name.size()));
    for (size_t i = 0; i < id->name.size(); ++i) Put16(bytes + offset + 2 + 2 * i, id->name[i]);
  }
  // A numbered id is stored as it is; a named one as the high bit plus the offset of its string.
  auto idField = [&](const ResourceId& id) { return id.name.empty() ? uint32_t{id.id} : kSubdirectory | stringAt[&id]; };
  // Sets only the entry counts; the other header fields stay zero from the zero-filled head.
  auto writeDirectory = [&](uint32_t offset, uint16_t namedCount, uint16_t idCount) {
    Put16(bytes + offset + 12, namedCount);
    Put16(bytes + offset + 14, idCount);
  };
  auto countNamed = [](const auto& map) {
    uint16_t n = 0;
    for (const auto& entry : map) n += entry.first.name.empty() ? 0 : 1;
    return n;
  };

  uint32_t next = 16 + 8 * static_cast<uint32_t>(tree.size());
  uint32_t nextLeaf = dataEntries;
  uint32_t payloadOffset = 0;
  std::string tail;
  writeDirectory(0, countNamed(tree), static_cast<uint16_t>(tree.size() - countNamed(tree)));
  uint32_t typeEntry = 16;
  for (const auto& [type, names] : tree) {
    uint32_t typeDirectory = next;
    Put32(bytes + typeEntry, idField(type));
    Put32(bytes + typeEntry + 4, kSubdirectory | typeDirectory);
    typeEntry += 8;
    writeDirectory(typeDirectory, countNamed(names), static_cast<uint16_t>(names.size() - countNamed(names)));
    next += 16 + 8 * static_cast<uint32_t>(names.size());
    uint32_t nameEntry = typeDirectory + 16;
    for (const auto& [name, languages] : names) {
      uint32_t nameDirectory = next;
      Put32(bytes + nameEntry, idField(name));
      Put32(bytes + nameEntry + 4, kSubdirectory | nameDirectory);
      nameEntry += 8;
      // Languages are numbers only, so this level never has named entries.
      writeDirectory(nameDirectory, 0, static_cast<uint16_t>(languages.size()));
      next += 16 + 8 * static_cast<uint32_t>(languages.size());
      uint32_t languageEntry = nameDirectory + 16;
      for (const auto& [language, leaf] : languages) {
        Put32(bytes + languageEntry, language);
        Put32(bytes + languageEntry + 4, nextLeaf);
        languageEntry += 8;
        uint32_t offset;
        uint32_t size;
        if (leaf.payload) {
          // Zero marks the payload: every other offset is at least `data`, which is positive, so
          // the pass below can tell them apart.
          offset = payloadOffset = 0;  // placed after every other resource below
          size = payloadSize;
        } else {
          // Each resource starts on an 8-byte boundary. With data at 104 and 10 bytes of tail, the
          // next one starts at 104 + 16 = 120.
          offset = data + static_cast<uint32_t>(AlignUp(tail.size(), 8));
          tail.resize(offset - data, '\0');
          tail += leaf.bytes;
          size = static_cast<uint32_t>(leaf.bytes.size());
        }
        Put32(bytes + nextLeaf, offset);  // relative for now; made an RVA below
        Put32(bytes + nextLeaf + 4, size);
        Put32(bytes + nextLeaf + 8, leaf.codePage);
        nextLeaf += 16;
      }
    }
  }
  // The payload follows the last resource, also aligned to 8. It is not part of the returned
  // bytes; the caller writes it there.
  payloadOffset = data + static_cast<uint32_t>(AlignUp(tail.size(), 8));
  tail.resize(payloadOffset - data, '\0');
  for (uint32_t leaf = dataEntries; leaf < nextLeaf; leaf += 16) {
    uint32_t offset = Get32(bytes + leaf);
    // Turns each section-relative offset into an RVA by adding the section's RVA.
    Put32(bytes + leaf, sectionRva + (offset == 0 ? payloadOffset : offset));
  }
  return {head + tail, payloadOffset};
}

void WriteOrRaise(std::FILE* out, const void* data, size_t size, const Text& label) {
  // A zero-length write is skipped.
  if (size && std::fwrite(data, 1, size, out) != size) Raise(u"Cannot write \"" + label + u"\": the disk may be full.");
}

void Pad(std::FILE* out, uint64_t to, const Text& label) {
  static const char kZeros[512] = {};
  // Zero-fills from the current position up to `to` in 512-byte pieces; if the stream is already
  // there, nothing is written.
  for (uint64_t at = TellOf(out); at < to;) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(sizeof(kZeros), to - at));
    WriteOrRaise(out, kZeros, n, label);
    at += n;
  }
}

void CopyRange(ReadableFile& from, uint64_t offset, uint64_t size, std::FILE* out, const Text& fromLabel,
               const Text& outLabel) {
  std::vector<uint8_t> buffer(1 << 16);
  while (size > 0) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size));
    if (!from.ReadAt(offset, buffer.data(), n)) Raise(u"Cannot read \"" + fromLabel + u"\".");
    WriteOrRaise(out, buffer.data(), n, outLabel);
    offset += n;
    size -= n;
  }
}

[[noreturn]] void Refuse(const Text& label, TextView why) {
  Raise(u"The stub \"" + label + u"\" cannot be used: " + Text(why) + u".");
}

}  // namespace

// Sums the file as little-endian 16-bit words, folding carries back into the low 16 bits after
// each add. The stored checksum counts as zero, and the file length is added at the end.
// Odd-length chunks are joined through `carry`, so the words do not depend on how fread splits the
// file. The stream is left at its end.
uint32_t ComputePeChecksum(std::FILE* file, uint32_t checksumOffset, const Text& label) {
  if (!SeekTo(file, 0)) Raise(u"Cannot read \"" + label + u"\" back.");
  std::vector<uint8_t> buffer(1 << 18);
  uint64_t sum = 0;
  uint64_t length = 0;
  int carry = -1;  // a byte left over from the previous chunk, waiting for its high half
  for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
    size_t i = 0;
    auto add = [&](uint64_t position, uint32_t word) {
      // The checksum field itself counts as zero.
      if (position == checksumOffset || position == checksumOffset + 2) word = 0;
      sum += word;
      // Folding example: 0xFFFF + 0x0002 = 0x10001, which becomes 0x0001 + 0x1 = 0x0002.
      sum = (sum & 0xFFFF) + (sum >> 16);
    };
    if (carry >= 0) {
      add(length - 1, static_cast<uint32_t>(carry) | uint32_t{buffer[0]} << 8);
      i = 1;
      carry = -1;
    }
    for (; i + 1 < got; i += 2) add(length + i, Get16(&buffer[i]));
    if (i < got) carry = buffer[i];
    length += got;
  }
  // An odd final byte counts as a word whose high half is zero.
  if (carry >= 0) {
    sum += static_cast<uint32_t>(carry);
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + length);
}

// Raises for a stub that is signed, has no resource section, or has sections or data where the
// larger resources could not be written without breaking them.
void WriteInstaller(ReadableFile& stub, const Text& stubLabel, std::FILE* out, const Text& outLabel,
                    const PayloadWriter& writePayload) {
  PeImage image = ReadPeImage(stub, stubLabel);
  // A signature covers bytes that packing changes, so a signed stub is refused.
  if (image.DirectoryRva(kDirectorySecurity) != 0 || image.DirectorySize(kDirectorySecurity) != 0) {
    Refuse(stubLabel, u"it carries a signature. Pack with the unsigned stub and sign the installer afterwards");
  }
  const uint32_t resourceRva = image.DirectoryRva(kDirectoryResource);
  const PeSection* found = resourceRva ? image.SectionOf(resourceRva) : nullptr;
  if (!found) Refuse(stubLabel, u"it has no resource section");
  const PeSection resources = *found;
  // The new resources are written from the section's first byte, so the resource directory must
  // start exactly there.
  if (resourceRva != resources.virtualAddress) Refuse(stubLabel, u"its resources do not begin their own section");

  // Only the base relocations may follow the resources: nothing refers to
  // them but their directory entry, so they can move up behind the new resources.
  std::vector<size_t> trailing;
  uint64_t dataEnd = 0;
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const PeSection& section = image.sections[i];
    if (section.rawSize) dataEnd = std::max<uint64_t>(dataEnd, uint64_t{section.rawPointer} + section.rawSize);
    if (section.virtualAddress == resources.virtualAddress) continue;
    if (section.virtualAddress < resources.virtualAddress) {
      // Only the bytes before resources.rawPointer are copied, so a section whose data reaches
      // past that point would be cut off.
      if (section.rawSize && uint64_t{section.rawPointer} + section.rawSize > resources.rawPointer) {
        Refuse(stubLabel, u"a section before the resources lies after them in the file");
      }
      continue;
    }
    uint32_t relocations = image.DirectoryRva(kDirectoryBaseRelocation);
    // A section after the resources must hold the base relocations and lie in the file after the
    // old resources. It is copied again behind the new ones under a new RVA.
    if (relocations != section.virtualAddress || section.rawPointer < resources.rawPointer + resources.rawSize) {
      Refuse(stubLabel, u"the section \"" + FromUtf8(section.name) + u"\" follows the resources, and only the base "
                                                                        u"relocations may");
    }
    trailing.push_back(i);
  }
  for (uint32_t d = 0; d < image.directoryCount; ++d) {
    uint32_t rva = image.DirectoryRva(static_cast<int>(d));
    if (d == kDirectoryResource || d == kDirectoryBaseRelocation || rva == 0) continue;
    // Any other directory at or above the resource RVA would point into the rewritten or moved
    // sections.
    if (rva >= resources.virtualAddress) Refuse(stubLabel, u"other data share the resource section");
  }
  // PointerToSymbolTable in the COFF header. Bytes past the last section are accepted only when a
  // symbol table starts at or after the end of the section data, and that table is dropped below.
  uint32_t symbols = Get32(&image.headers[image.coffHeader + 8]);
  if (image.fileSize > dataEnd && (symbols == 0 || symbols < dataEnd)) {
    Refuse(stubLabel, u"it carries data after its last section, which packing would lose");
  }

  // The stub's resources, less its own package.
  std::vector<Resource> listed = ReadResources(stub, image, stubLabel);
  const Resource* oldPayload = FindPayload(listed);
  Tree tree;
  for (const Resource& resource : listed) {
    // Every language of the old package resource is dropped, so a stub that already holds a
    // package has it replaced rather than gaining a second one.
    if (oldPayload && resource.type == oldPayload->type && resource.name == oldPayload->name) continue;
    std::optional<uint64_t> at = image.FileOffsetOf(resource.rva, resource.size);
    if (!at) Refuse(stubLabel, u"the resource " + resource.type.ToText() + u"/" + resource.name.ToText() +
                                   u" lies outside the file");
    std::string bytes(resource.size, '\0');
    if (!stub.ReadAt(*at, bytes.data(), bytes.size())) Raise(u"Cannot read \"" + stubLabel + u"\".");
    tree[resource.type][resource.name][resource.language] = {resource.codePage, std::move(bytes), false};
  }
  // The new package entry: RCDATA named INSTALL, language 1033, code page 0, with its bytes
  // supplied later by writePayload.
  tree[ResourceId{kResourceRcdata, u""}][ResourceId{0, u"INSTALL"}][kLanguageEnglishUs] = {0, std::string(), true};

  // Headers and every section before the resources, as they are.
  if (!SeekTo(out, 0)) Raise(u"Cannot write \"" + outLabel + u"\".");
  CopyRange(stub, 0, resources.rawPointer, out, stubLabel, outLabel);
  // This first pass with size 0 only settles payloadOffset and the head's length; the tree is
  // rewritten with the real size at the end.
  Layout layout = LayOut(tree, resources.virtualAddress, 0);
  WriteOrRaise(out, layout.head.data(), layout.head.size(), outLabel);
  const uint64_t payloadAt = uint64_t{resources.rawPointer} + layout.payloadOffset;
  const uint64_t payloadSize = writePayload(out, payloadAt);
  const uint64_t resourceSize = layout.payloadOffset + payloadSize;
  // Keeps resourceSize and the RVAs derived from it below 2^31, so the 32-bit casts below cannot
  // wrap.
  if (resourceSize + image.sectionAlignment * (trailing.size() + 1) + resources.virtualAddress >= 0x80000000) {
    Raise(u"The package is too large for a Windows executable (2 GiB at most).");
  }
  Pad(out, AlignUp(TellOf(out), image.fileAlignment), outLabel);

  std::vector<uint8_t>& headers = image.headers;
  // Finds a section's 40-byte header by its virtual address.
  auto sectionHeader = [&](const PeSection& section) {
    for (size_t i = 0; i < image.sections.size(); ++i) {
      if (image.sections[i].virtualAddress == section.virtualAddress) return &headers[image.sectionTable + 40 * i];
    }
    return static_cast<uint8_t*>(nullptr);
  };
  uint8_t* resourceHeader = sectionHeader(resources);
  uint32_t newResourceRaw = static_cast<uint32_t>(AlignUp(resourceSize, image.fileAlignment));
  // VirtualSize gets the exact size and SizeOfRawData the size rounded to the file alignment, e.g.
  // 0x12345 with alignment 0x200 becomes 0x12400.
  Put32(resourceHeader + 8, static_cast<uint32_t>(resourceSize));
  Put32(resourceHeader + 16, newResourceRaw);
  // The first free RVA after the resources: 0x5000 + 0x12345 = 0x17345 rounds up to 0x18000 with
  // 0x1000 alignment. It is also the image end if no section follows.
  uint32_t nextRva = static_cast<uint32_t>(AlignUp(resources.virtualAddress + resourceSize, image.sectionAlignment));
  uint32_t imageEnd = nextRva;
  for (size_t i : trailing) {
    const PeSection& section = image.sections[i];
    uint8_t* header = &headers[image.sectionTable + 40 * i];
    uint32_t rawAt = static_cast<uint32_t>(TellOf(out));
    CopyRange(stub, section.rawPointer, section.rawSize, out, stubLabel, outLabel);
    Pad(out, AlignUp(TellOf(out), image.fileAlignment), outLabel);
    Put32(header + 12, nextRva);
    Put32(header + 20, rawAt);
    // The base-relocation directory keeps its size and moves with its section to the new RVA.
    Put32(&headers[image.dataDirectories + 8 * kDirectoryBaseRelocation], nextRva);
    nextRva = static_cast<uint32_t>(AlignUp(nextRva + std::max(section.virtualSize, section.rawSize), image.sectionAlignment));
    imageEnd = nextRva;
  }
  const uint64_t fileEnd = TellOf(out);
  // Cuts the stream at the end of the last section written, so nothing beyond it remains in out.
  if (!Truncate(out, fileEnd)) Raise(u"Cannot write \"" + outLabel + u"\".");

  Put32(&headers[image.dataDirectories + 8 * kDirectoryResource + 4], static_cast<uint32_t>(resourceSize));
  uint8_t* optional = &headers[image.optionalHeader];
  uint32_t initialized = 0;
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const uint8_t* header = &headers[image.sectionTable + 40 * i];
    // SizeOfInitializedData is recomputed from the raw sizes, which for the resource section have
    // just changed.
    if (Get32(header + 36) & kInitializedData) initialized += Get32(header + 16);
  }
  Put32(optional + 8, initialized);
  // SizeOfImage becomes the end of the last section. CheckSum is cleared until the real value is
  // computed below.
  Put32(optional + 56, imageEnd);
  Put32(optional + 64, 0);
  // The stub's symbol table, if any, is not carried over.
  Put32(&headers[image.coffHeader + 8], 0);
  Put32(&headers[image.coffHeader + 12], 0);

  // Same layout as the first pass except for the payload size field, so it overwrites exactly the
  // head written earlier and leaves the package bytes alone.
  Layout final = LayOut(tree, resources.virtualAddress, static_cast<uint32_t>(payloadSize));
  if (!SeekTo(out, resources.rawPointer)) Raise(u"Cannot write \"" + outLabel + u"\".");
  WriteOrRaise(out, final.head.data(), final.head.size(), outLabel);
  if (!SeekTo(out, 0)) Raise(u"Cannot write \"" + outLabel + u"\".");
  // The patched headers replace the ones copied from the stub.
  WriteOrRaise(out, headers.data(), headers.size(), outLabel);
  if (std::fflush(out) != 0) Raise(u"Cannot write \"" + outLabel + u"\": the disk may be full.");

  // CheckSum lies at offset 64 of the optional header. It is computed last because it covers every
  // byte of the finished file.
  const uint32_t checksumOffset = image.optionalHeader + 64;
  uint8_t checksum[4];
  Put32(checksum, ComputePeChecksum(out, checksumOffset, outLabel));
  if (!SeekTo(out, checksumOffset)) Raise(u"Cannot write \"" + outLabel + u"\".");
  WriteOrRaise(out, checksum, 4, outLabel);
  if (std::fflush(out) != 0) Raise(u"Cannot write \"" + outLabel + u"\": the disk may be full.");
}
