// The yardstick for unpacking: exactly the work that unpacking the embedded
// package requires, and nothing more. It writes its own resource "install" to
// %TEMP%\kavro-yard\install.zip, reads that copy back through the file,
// inflates every entry, checks its CRC-32 and writes it under
// %TEMP%\kavro-yard\install\. It trusts the archive (it is ours) and makes
// each folder once. kavro-pack puts the same payload into it as into the
// installer, so both start from the same executable layout.
#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/scoped_handle.h"

namespace {

// Both buffers are allocated once in wmain and reused for every entry: a stored entry passes
// through the input buffer alone, while a deflated one is read into input and inflated into
// output, 256 KiB at a time.
constexpr size_t kInputSize = 256 * 1024;
constexpr size_t kOutputSize = 256 * 1024;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// ZIP fields are little-endian, so the low half comes from p and the high half from p + 2: bytes
// 50 4B 05 06 read as 0x06054B50, the end record's signature.
uint32_t Get32(const uint8_t* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }

// GetLastError is read here, so Fail must come straight after the failing call; std::exit skips
// the destructors of local objects, so open handles are left for process exit to close.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "required_unpack: %s (error %lu)\n", what, GetLastError());
  std::exit(1);
}

// The constructor takes CreateFileW's result directly, so a file that cannot be opened ends the
// run before any read or write.
class File {
 public:
  explicit File(HANDLE handle) : handle_(handle) {
    if (!handle_.valid()) Fail("cannot open a file");
  }

  void Write(const void* data, size_t size) {
    DWORD written = 0;
    // A short write also fails. Every caller passes at most a DWORD's worth (the resource size or
    // one 256 KiB piece), so the cast keeps the size.
    if (!WriteFile(handle_.get(), data, static_cast<DWORD>(size), &written, nullptr) || written != size) Fail("cannot write");
  }
  void ReadAt(uint64_t offset, void* data, size_t size) {
    OVERLAPPED at = {};
    // The 64-bit offset is split into its low and high words: 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1. A read that returns fewer bytes than asked fails.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (!ReadFile(handle_.get(), data, static_cast<DWORD>(size), &got, &at) || got != size) Fail("cannot read");
  }
  uint64_t Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle_.get(), &size)) Fail("cannot size");
    return static_cast<uint64_t>(size.QuadPart);
  }

 private:
  ScopedHandle handle_;
};

std::wstring Wide(const std::string& utf8) {
  // One UTF-8 byte never yields more than one UTF-16 unit, so the byte count is room enough; the
  // string is then cut to the converted length, which is 0 for an empty or failed conversion.
  std::wstring wide(utf8.size(), L'\0');
  int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                   static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(length));
  return wide;
}

void MakeFolder(const std::wstring& path) {
  // An existing folder counts as success, so a work folder left by an earlier run is reused.
  if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) Fail("cannot make a folder");
}

void Extract(File& archive, uint64_t offset, uint64_t compressed, uint16_t method, uint32_t expectedCrc,
             const std::wstring& path, uint8_t* input, uint8_t* output) {
  // Method 0 is copied as stored and any other method is inflated. The CRC covers the bytes
  // written and is checked only at the end, so a mismatch leaves the written file in place.
  File out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  uLong crc = crc32(0, nullptr, 0);
  if (method == 0) {
    while (compressed > 0) {
      // 600 KiB of data goes as 256, 256 and 88 KiB.
      size_t piece = compressed < kInputSize ? static_cast<size_t>(compressed) : kInputSize;
      archive.ReadAt(offset, input, piece);
      crc = crc32_z(crc, input, piece);
      out.Write(input, piece);
      offset += piece;
      compressed -= piece;
    }
  } else {
    z_stream stream = {};
    // A negative window size selects raw deflate with no zlib header, which is how ZIP stores it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) Fail("inflateInit2");
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      // Input is refilled only once inflate has used all of it; after the last piece the loop
      // keeps calling inflate to drain its output until Z_STREAM_END.
      if (stream.avail_in == 0 && compressed > 0) {
        size_t piece = compressed < kInputSize ? static_cast<size_t>(compressed) : kInputSize;
        archive.ReadAt(offset, input, piece);
        offset += piece;
        compressed -= piece;
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(piece);
      }
      stream.next_out = output;
      stream.avail_out = kOutputSize;
      status = inflate(&stream, Z_NO_FLUSH);
      // Z_BUF_ERROR also stops the run here, which covers input that runs out before the stream
      // ends.
      if (status != Z_OK && status != Z_STREAM_END) Fail("damaged deflate data");
      size_t got = kOutputSize - stream.avail_out;
      crc = crc32_z(crc, output, got);
      out.Write(output, got);
    }
    inflateEnd(&stream);
  }
  if (crc != expectedCrc) Fail("CRC-32 mismatch");
}

}  // namespace

int wmain() {
  HRSRC found = FindResourceW(nullptr, L"INSTALL", MAKEINTRESOURCEW(10));
  HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
  const void* payload = loaded ? LockResource(loaded) : nullptr;
  if (!payload) Fail("no resource INSTALL");
  const DWORD payloadSize = SizeofResource(nullptr, found);

  wchar_t temp[MAX_PATH + 1];
  // A result above MAX_PATH is the size the path would need, so the path did not fit; the path
  // ends in a backslash, so the folder name can be appended directly.
  DWORD tempLength = GetTempPathW(MAX_PATH + 1, temp);
  if (tempLength == 0 || tempLength > MAX_PATH) Fail("no temporary folder");
  const std::wstring work = std::wstring(temp, tempLength) + L"kavro-yard\\";
  MakeFolder(work);
  const std::wstring archivePath = work + L"install.zip";
  // The temporary File closes its unshared write handle at the end of the statement, before the
  // copy is reopened for reading.
  File(CreateFileW(archivePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))
      .Write(payload, payloadSize);

  File archive(CreateFileW(archivePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  const uint64_t size = archive.Size();
  uint8_t end[22];
  // With no comment, the end record is exactly the last 22 bytes; its offset 10 holds the entry
  // count, 12 the directory size and 16 the directory offset.
  archive.ReadAt(size - sizeof end, end, sizeof end);  // no archive comment
  if (Get32(end) != 0x06054B50) Fail("no end record");
  std::vector<uint8_t> central(Get32(end + 12));
  archive.ReadAt(Get32(end + 16), central.data(), central.size());

  const std::wstring package = work + L"install\\";
  MakeFolder(package);
  std::set<std::wstring> made;
  std::unique_ptr<uint8_t[]> input(new uint8_t[kInputSize]);
  std::unique_ptr<uint8_t[]> output(new uint8_t[kOutputSize]);
  const uint8_t* p = central.data();
  for (uint16_t i = Get16(end + 10); i > 0; --i) {
    const size_t nameLength = Get16(p + 28);
    std::wstring name = Wide(std::string(reinterpret_cast<const char*>(p + 46), nameLength));
    const uint16_t method = Get16(p + 10);
    const uint32_t crc = Get32(p + 16);
    const uint32_t compressed = Get32(p + 20);
    const uint32_t localOffset = Get32(p + 42);
    // Each central record is 46 fixed bytes followed by name, extra and comment: a name of 10,
    // extra of 24 and no comment advance 80 bytes.
    p += 46 + nameLength + Get16(p + 30) + Get16(p + 32);

    for (wchar_t& c : name) {
      if (c == L'/') c = L'\\';
    }
    // Every prefix before a backslash is a folder, parents first: "a\b\c.txt" makes "a", then
    // "a\b", each only once.
    for (size_t cut = name.find(L'\\'); cut != std::wstring::npos; cut = name.find(L'\\', cut + 1)) {
      std::wstring folder = name.substr(0, cut);
      if (made.insert(folder).second) MakeFolder(package + folder);
    }
    if (name.empty() || name.back() == L'\\') continue;
    uint8_t local[30];
    archive.ReadAt(localOffset, local, sizeof local);
    // The local header's own name and extra lengths, at 26 and 28, place the data: offset 0 with a
    // 9-unit name and no extra gives 39.
    const uint64_t dataOffset = uint64_t{localOffset} + sizeof local + Get16(local + 26) + Get16(local + 28);
    Extract(archive, dataOffset, compressed, method, crc, package + name, input.get(), output.get());
  }
  return 0;
}
