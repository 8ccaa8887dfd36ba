/*
 * Turns a package folder, or a lone install.ini, into a PackageView of files and findings. Walker
 * recurses through the folder and records each problem as a finding instead of stopping, so one
 * run reports all of them. ScanFolder then sorts the listed files into archive order and reports
 * names that collide when case is ignored. It reads the top-level install.ini through
 * ReadSmallFile, which ReadConfigFile shares.
 */
#include "package/entry_name.h"
#include "platform/error.h"
#include "platform/text_case.h"
#include "tools/kavro-pack/package_view.h"

#include <algorithm>
#include <map>

namespace {

constexpr uint64_t kZip32Limit = 0xFFFFFFFF;
constexpr uint64_t kConfigLimit = 16u << 20;

// A name in the form the archive stores it; false when the file system's name
// has no exact UTF-16 form (bytes that are no UTF-8 on Linux).
bool NameOf(const fs::path& leaf, Text* name) {
#ifdef _WIN32
  *name = Display(leaf);
  return true;
#else
  *name = FromUtf8(leaf.string());
  // Only a name that converts to Text and back to exactly the same bytes is accepted, so the
  // archive never holds a name that differs from the file on disk.
  return ToUtf8(*name) == leaf.string();
#endif
}

Text SizeText(uint64_t size) { return FromUtf8(std::to_string(size)); }

class Walker {
 public:
  explicit Walker(PackageView& view) : view_(view) {}

  // prefix is empty at the package root and ends in "/" below it, so readme.txt inside the folder
  // data is listed as "data/readme.txt".
  void Walk(const fs::path& folder, const Text& prefix) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) {
      Error(u"cannot read the folder \"" + Display(folder) + u"\": " + FromUtf8(error.message()));
      return;
    }
    bool empty = true;
    for (; it != fs::directory_iterator(); it.increment(error)) {
      empty = false;
      const fs::path path = it->path();
      Text leaf;
      if (!NameOf(path.filename(), &leaf)) {
        Error(u"\"" + Display(path) + u"\": its name is not valid UTF-8, so no archive can name it");
        continue;
      }
      const Text name = prefix + leaf;
      fs::file_status status = fs::symlink_status(path, error);
      if (error) {
        Error(u"\"" + name + u"\": " + FromUtf8(error.message()));
        continue;
      }
      // Whichever of the two checks reports a link, the entry is refused and its target is never
      // read or walked.
      if (fs::is_symlink(status) || IsLink(path)) {
        Error(u"\"" + name + u"\" is a symbolic link; links are never followed, so put the file itself into the "
                             u"package");
      } else if (fs::is_directory(status)) {
        Walk(path, name + u"/");
      } else if (fs::is_regular_file(status)) {
        AddFile(name, path);
      } else {
        Error(u"\"" + name + u"\" is not a regular file");
      }
    }
    if (error) Error(u"cannot read the folder \"" + Display(folder) + u"\": " + FromUtf8(error.message()));
    if (empty && !prefix.empty()) {
      Warning(u"the folder \"" + prefix + u"\" is empty and is left out: the archive holds files only");
    }
  }

 private:
  void AddFile(const Text& name, const fs::path& path) {
    std::error_code error;
    uint64_t size = fs::file_size(path, error);
    if (error) {
      Error(u"\"" + name + u"\": " + FromUtf8(error.message()));
      return;
    }
    // The limit itself is refused too: a 32-bit size of 0xFFFFFFFF would tell a reader to look for
    // ZIP64 fields.
    if (size >= kZip32Limit) {
      Error(u"\"" + name + u"\" is " + SizeText(size) +
            u" bytes; files of 4 GiB or more need ZIP64, which the installer cannot read");
      return;
    }
    // A name that CheckEntryName refuses is only a warning: that file is dropped and the rest of
    // the package can still be packed.
    try {
      CheckEntryName(name);
    } catch (const ::Error& refused) {
      Warning(refused.message + u" It is left out of the archive.");
      return;
    }
    view_.files.push_back({name, size, path});
  }

  void Error(Text message) { view_.findings.push_back({Finding::kError, std::move(message)}); }
  void Warning(Text message) { view_.findings.push_back({Finding::kWarning, std::move(message)}); }

  PackageView& view_;
};

// Reads exactly size bytes, the size taken when the file was listed, so a file that has shrunk
// since fails the fread check. The 16 MiB limit is tested before anything is opened or allocated.
std::optional<std::string> ReadSmallFile(const fs::path& path, uint64_t size, Text* problem) {
  if (size > kConfigLimit) {
    *problem = u"it is larger than 16 MiB";
    return std::nullopt;
  }
  FileHandle file = OpenForReading(path, problem);
  if (!file) return std::nullopt;
  std::string bytes(size, '\0');
  if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
    *problem = u"it could not be read whole";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

bool IsConfigName(const Text& name) { return LowerCase(name) == u"install.ini"; }

PackageView ScanFolder(const fs::path& folder) {
  PackageView view;
  view.label = Display(folder);
  Walker(view).Walk(folder, Text());
  // The archive's fixed order: names compared as their UTF-8 bytes, the same on every system.
  std::sort(view.files.begin(), view.files.end(),
            [](const PackageFile& a, const PackageFile& b) { return ToUtf8(a.name) < ToUtf8(b.name); });
  // Windows ignores letter case in names: two such files would unpack into one.
  std::map<Text, const PackageFile*> seen;
  for (const PackageFile& file : view.files) {
    // emplace keeps the first file under each lowercased key. After the byte sort "README.TXT"
    // comes before "Readme.txt" ('E' is 0x45, 'e' is 0x65), so the finding names "README.TXT"
    // first. The pointers stay valid because files is not changed after the sort.
    auto [it, fresh] = seen.emplace(LowerCase(file.name), &file);
    if (!fresh) {
      view.findings.push_back({Finding::kError, u"\"" + it->second->name + u"\" and \"" + file.name +
                                                    u"\" are one file on Windows, where letter case does not count"});
    }
  }
  for (const PackageFile& file : view.files) {
    // The whole name, folders included, is compared, so only a top-level file matches. When two
    // case variants exist both are read, and the last in sort order is kept.
    if (!IsConfigName(file.name)) continue;
    view.configName = file.name;
    Text problem;
    view.config = ReadSmallFile(file.path, file.size, &problem);
    if (!view.config) view.findings.push_back({Finding::kError, u"\"" + file.name + u"\" cannot be read: " + problem});
  }
  return view;
}

PackageView ReadConfigFile(const fs::path& file) {
  PackageView view;
  view.label = Display(file);
  view.configOnly = true;
  view.configName = Display(file.filename());
  std::error_code error;
  uint64_t size = fs::file_size(file, error);
  Text problem = error ? FromUtf8(error.message()) : Text();
  if (!error) view.config = ReadSmallFile(file, size, &problem);
  if (!view.config) view.findings.push_back({Finding::kError, u"\"" + view.label + u"\" cannot be read: " + problem});
  return view;
}
