#include "package/work_area.h"

#include "package/entry_name.h"
#include "package/zip_reader.h"
#include "platform/error.h"
#include "platform/force_folders.h"

namespace {

Text WithoutTrailingBackslash(Text path) {
  if (!path.empty() && path.back() == u'\\') path.pop_back();
  return path;
}

// The work folder has a fixed name, so another program of the same user can
// prepare it before the elevated installer runs: a link planted anywhere on
// the way to a file would make the installer write where the link leads.
void RefuseLink(FileSystem& files, const Text& path) {
  uint32_t attributes = files.Attributes(WithoutTrailingBackslash(path));
  if (attributes != kInvalidAttributes && (attributes & kAttributeReparsePoint)) {
    Raise(Format(u"Cannot unpack into \"%s\": it is a link (a junction or a symbolic link), and the installer "
                 u"writes nothing through links.",
                 path));
  }
}

// Every folder from the package folder down to the target's, and the target itself.
void RefuseLinksOnTheWay(FileSystem& files, const Text& packageDir, const Text& relative) {
  RefuseLink(files, packageDir);
  for (size_t cut = relative.find(u'\\'); cut != Text::npos; cut = relative.find(u'\\', cut + 1)) {
    RefuseLink(files, packageDir + relative.substr(0, cut));
  }
  RefuseLink(files, packageDir + relative);
}

// A file already at the path may be a hard link that shares its data with a
// file elsewhere; replacing it in place would write there too. So it goes
// first. A file that cannot be removed (held open, read-only) makes the
// creation fail as it would have anyway.
std::unique_ptr<WritableFile> CreateOrRaise(FileSystem& files, const Text& path) {
  if (FileExists(files, path)) files.RemoveFile(path);
  Text systemMessage;
  std::unique_ptr<WritableFile> file = files.Create(path, &systemMessage);
  if (!file) Raise(Format(u"Cannot create file \"%s\". ", path) + systemMessage);
  return file;
}

class FileSink : public EntrySink {
 public:
  explicit FileSink(WritableFile& file) : file_(file) {}
  bool Write(const void* data, size_t size) override { return file_.Write(data, size); }

 private:
  WritableFile& file_;
};

void RemoveTree(FileSystem& files, const Text& folder) {
  for (const FolderEntry& entry : files.List(folder)) {
    const Text path = folder + entry.name;
    if (entry.attributes & kAttributeReparsePoint) {
      // The link goes, never what it leads to; attributes are left alone
      // because changing them could reach through the link.
      if (!files.RemoveFile(path)) files.RemoveFolder(path);
      continue;
    }
    if (entry.attributes & kAttributeDirectory) {
      RemoveTree(files, path + u"\\");
      files.SetAttributes(path, kAttributeNormal);
      files.RemoveFolder(path);
    } else {
      files.SetAttributes(path, kAttributeNormal);
      files.RemoveFile(path);
    }
  }
}

}  // namespace

Text GetWorkDir(Folders& folders) {
  Text temp = folders.TempPath();
  Text longForm = folders.LongPathName(temp);
  // A temporary folder that cannot be turned into its long form is used as Windows named it.
  return (longForm.empty() ? temp : longForm) + u"cpginstall\\";
}

void UnpackPayload(Platform& platform, const Text& workDir) {
  UnpackPayload(platform.files, platform.resources, workDir);
}

void UnpackPayload(FileSystem& files, Resources& resources, const Text& workDir) {
  // Usually there from an earlier run; a real failure shows when the archive is written.
  files.MakeFolder(WithoutTrailingBackslash(workDir));
  std::span<const uint8_t> payload;
  if (!resources.Rcdata(u"install", &payload)) Raise(Format(u"Resource %s not found", u"install"));

  const Text archivePath = workDir + u"install.zip";
  RefuseLink(files, workDir);
  RefuseLink(files, archivePath);
  {
    std::unique_ptr<WritableFile> archive = CreateOrRaise(files, archivePath);
    if (!archive->Write(payload.data(), payload.size())) Raise(Format(u"Cannot write file \"%s\".", archivePath));
  }
  UnpackArchive(files, workDir, archivePath);
}

void UnpackArchive(FileSystem& files, const Text& workDir, const Text& archivePath) {
  Text systemMessage;
  std::unique_ptr<ReadableFile> archive = files.OpenForReading(archivePath, &systemMessage);
  if (!archive) Raise(Format(u"Cannot open file \"%s\". ", archivePath) + systemMessage);
  ZipReader reader(*archive);
  // Every name is checked before anything is written, so that a hostile
  // archive leaves no partial package behind.
  for (const ZipEntry& entry : reader.Entries()) CheckEntryName(entry.name);

  const Text packageDir = workDir + u"install\\";
  for (const ZipEntry& entry : reader.Entries()) {
    Text relative = entry.name;
    for (char16_t& c : relative) {
      if (c == u'/') c = u'\\';
    }
    const Text target = packageDir + relative;
    RefuseLink(files, workDir);
    RefuseLinksOnTheWay(files, packageDir, WithoutTrailingBackslash(relative));
    ForceFolders(files, target.substr(0, target.find_last_of(u'\\') + 1));
    if (target.back() == u'\\') continue;
    std::unique_ptr<WritableFile> file = CreateOrRaise(files, target);
    FileSink sink(*file);
    reader.Extract(entry, sink);
  }
}

void RemoveWorkDir(FileSystem& files, const Text& workDir) {
  const Text folder = WithoutTrailingBackslash(workDir);
  const uint32_t attributes = files.Attributes(folder);
  if (attributes == kInvalidAttributes || !(attributes & kAttributeDirectory)) return;
  if (attributes & kAttributeReparsePoint) {
    files.RemoveFolder(folder);
    return;
  }
  RemoveTree(files, folder + u"\\");
  files.SetAttributes(folder, kAttributeNormal);
  files.RemoveFolder(folder);
}
