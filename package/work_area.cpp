#include "package/work_area.h"

#include <memory>
#include <vector>

#include "package/entry_name.h"
#include "package/zip_reader.h"
#include "platform/absolute_path.h"
#include "platform/error.h"

namespace {

const Text kWorkFolderName = u"cpginstall";
const Text kArchiveName = u"install.zip";
const Text kPackageFolderName = u"install";

// Deeper than any package can reach (entry names are bounded): a deeper tree
// was planted, and is left rather than walked without end.
constexpr size_t kDeepestFolder = 256;

// Another program may put something back at the work folder's name as soon
// as it is removed; a few tries tell a race from a siege.
constexpr int kFreshFolderTries = 3;

Text WithoutTrailingBackslash(Text path) {
  if (!path.empty() && path.back() == u'\\') path.pop_back();
  return path;
}

// The folder that holds the work folder, and the work folder's own name.
void SplitWorkDir(const Text& workDir, Text* parent, Text* name) {
  const Text folder = WithoutTrailingBackslash(workDir);
  const size_t cut = folder.find_last_of(u"\\/");
  *parent = cut == Text::npos ? Text() : folder.substr(0, cut + 1);
  *name = cut == Text::npos ? folder : folder.substr(cut + 1);
}

[[noreturn]] void RaiseCannotCreate(const Text& path, const Text& systemMessage) {
  Raise(Format(u"Cannot create file \"%s\". ", path) + systemMessage);
}

// Deletes the entry name of parent with everything in it. A folder is
// entered only through a handle that is no link and is the entry listed; what
// cannot be entered is deleted as itself, which for a link is the link.
// Iterative, so that a deep tree costs no stack.
void RemoveEntry(OpenFolder& parent, const Text& name) {
  struct Level {
    std::unique_ptr<OpenFolder> folder;
    std::vector<FolderEntry> entries;
    size_t next = 0;
  };
  std::vector<Level> levels;
  if (std::unique_ptr<OpenFolder> top = parent.OpenSubfolder(name, 0)) {
    std::vector<FolderEntry> entries = top->List();
    levels.push_back({std::move(top), std::move(entries)});
  }
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next < level.entries.size()) {
      const FolderEntry& entry = level.entries[level.next++];
      std::unique_ptr<OpenFolder> sub;
      if ((entry.attributes & kAttributeDirectory) && !(entry.attributes & kAttributeReparsePoint) &&
          levels.size() < kDeepestFolder) {
        sub = level.folder->OpenSubfolder(entry.name, entry.id);
      }
      if (sub) {
        std::vector<FolderEntry> entries = sub->List();
        levels.push_back({std::move(sub), std::move(entries)});
      } else {
        level.folder->Remove(entry.name);
      }
      continue;
    }
    // Emptied: closed first, then deleted from the folder that holds it.
    levels.pop_back();
    if (levels.empty()) break;
    Level& above = levels.back();
    above.folder->Remove(above.entries[above.next - 1].name);
  }
  parent.Remove(name);
}

// The work folder made anew, open to administrators alone. Whatever stood at
// its name, perhaps planted there by another program, goes first.
std::unique_ptr<OpenFolder> MakeFreshWorkFolder(FileSystem& files, const WorkArea& area) {
  Text parentPath, name;
  SplitWorkDir(area.WorkDir(), &parentPath, &name);
  const Text& archivePath = area.ArchivePath();
  Text systemMessage;
  std::unique_ptr<OpenFolder> parent = files.OpenFolderAt(parentPath, &systemMessage);
  if (!parent) RaiseCannotCreate(archivePath, systemMessage);
  for (int attempt = 0; attempt < kFreshFolderTries; ++attempt) {
    RemoveEntry(*parent, name);
    std::unique_ptr<OpenFolder> work = parent->MakeSubfolder(name, FolderAccess::kElevatedOnly, &systemMessage);
    if (work) return work;
  }
  RaiseCannotCreate(archivePath, systemMessage);
}

class FileSink : public EntrySink {
 public:
  explicit FileSink(WritableFile& file) : file_(file) {}
  bool Write(const void* data, size_t size) override { return file_.Write(data, size); }

 private:
  WritableFile& file_;
};

// The folder name of parent, made when it is not there yet; null when it
// cannot be made or what is there is no folder (a link included).
std::unique_ptr<OpenFolder> EnterOrMake(OpenFolder& parent, const Text& name, Text* systemMessage) {
  if (std::unique_ptr<OpenFolder> folder = parent.OpenSubfolder(name, 0)) return folder;
  return parent.MakeSubfolder(name, FolderAccess::kInherited, systemMessage);
}

// A file that an earlier entry of the same name wrote is replaced: deleted as
// itself, then made anew, so nothing is ever written through what stood there.
std::unique_ptr<WritableFile> CreateReplacing(OpenFolder& folder, const Text& name, const Text& path) {
  Text systemMessage;
  std::unique_ptr<WritableFile> file = folder.CreateNewFile(name, &systemMessage);
  if (!file && folder.Remove(name)) file = folder.CreateNewFile(name, &systemMessage);
  if (!file) RaiseCannotCreate(path, systemMessage);
  return file;
}

void UnpackInto(OpenFolder& work, ReadableFile& archive, const WorkArea& area) {
  ZipReader reader(archive);
  // Every name is checked before anything is written, so that a hostile
  // archive leaves no partial package behind.
  for (const ZipEntry& entry : reader.Entries()) CheckEntryName(entry.name);

  const Text& packageDir = area.PackageDir();
  Text systemMessage;
  std::unique_ptr<OpenFolder> package = EnterOrMake(work, kPackageFolderName, &systemMessage);
  // The folder of the file before stays held, so that the files of one folder,
  // the usual order, enter it once.
  Text heldPath;
  std::unique_ptr<OpenFolder> held;
  for (const ZipEntry& entry : reader.Entries()) {
    Text relative = entry.name;
    for (char16_t& c : relative) {
      if (c == u'/') c = u'\\';
    }
    if (!package) RaiseCannotCreate(packageDir + relative, systemMessage);
    const size_t begin = relative.find_last_of(u'\\') + 1;  // the entry's own name; 0 at the top
    OpenFolder* folder = package.get();
    if (begin > 0 && held && relative.compare(0, begin, heldPath) == 0) {
      folder = held.get();
    } else if (begin > 0) {
      // Down the entry's folders one by one, each entered by handle.
      std::unique_ptr<OpenFolder> owned;
      for (size_t from = 0, cut = relative.find(u'\\'); cut != Text::npos;
           from = cut + 1, cut = relative.find(u'\\', from)) {
        owned = EnterOrMake(*folder, relative.substr(from, cut - from), &systemMessage);
        if (!owned) RaiseCannotCreate(packageDir + relative, systemMessage);
        folder = owned.get();
      }
      // Not the folder of a folder entry: a file of its name may replace it while it is empty.
      if (begin < relative.size()) {
        held = std::move(owned);
        heldPath = relative.substr(0, begin);
      }
    }
    if (begin == relative.size()) continue;  // a folder entry
    std::unique_ptr<WritableFile> file = CreateReplacing(*folder, relative.substr(begin), packageDir + relative);
    FileSink sink(*file);
    reader.Extract(entry, sink);
  }
}

}  // namespace

Text GetWorkDir(Folders& folders) {
  Text temp = folders.TempPath();
  Text longForm = temp.empty() ? Text() : folders.LongPathName(temp);
  // A temporary folder that cannot be turned into its long form is used as Windows named it.
  Text folder = longForm.empty() ? temp : longForm;
  if (!IsAbsolutePath(folder)) {
    Raise(Format(u"The temporary folder \"%s\" is no absolute path, so the installer has nowhere safe to unpack "
                 u"its package. Set the TEMP variable of your account to a folder such as "
                 u"C:\\Users\\<name>\\AppData\\Local\\Temp and start again.",
                 folder));
  }
  if (folder.back() != u'\\') folder += u'\\';
  return folder + kWorkFolderName + u"\\";
}

WorkArea::WorkArea(Text workDir)
    : workDir_(std::move(workDir)),
      packageDir_(workDir_ + kPackageFolderName + u"\\"),
      archivePath_(workDir_ + kArchiveName) {}

void UnpackPayload(FileSystem& files, Resources& resources, const Text& workDir) {
  const WorkArea area(workDir);
  std::unique_ptr<OpenFolder> work = MakeFreshWorkFolder(files, area);
  std::span<const uint8_t> payload;
  if (!resources.Rcdata(u"install", &payload)) Raise(Format(u"Resource %s not found", u"install"));

  const Text& archivePath = area.ArchivePath();
  {
    std::unique_ptr<WritableFile> archive = CreateReplacing(*work, kArchiveName, archivePath);
    if (!archive->Write(payload.data(), payload.size())) Raise(Format(u"Cannot write file \"%s\".", archivePath));
  }
  Text systemMessage;
  std::unique_ptr<ReadableFile> archive = work->OpenFile(kArchiveName, &systemMessage);
  if (!archive) Raise(Format(u"Cannot open file \"%s\". ", archivePath) + systemMessage);
  UnpackInto(*work, *archive, area);
}

void UnpackArchive(FileSystem& files, const Text& workDir, const Text& archivePath) {
  Text systemMessage;
  std::unique_ptr<ReadableFile> archive = files.OpenForReading(archivePath, &systemMessage);
  if (!archive) Raise(Format(u"Cannot open file \"%s\". ", archivePath) + systemMessage);
  std::unique_ptr<OpenFolder> work = files.OpenFolderAt(workDir, &systemMessage);
  if (!work) Raise(Format(u"Cannot open folder \"%s\". ", workDir) + systemMessage);
  UnpackInto(*work, *archive, WorkArea(workDir));
}

void RemoveWorkDir(FileSystem& files, const Text& workDir) {
  if (!IsAbsolutePath(workDir)) return;
  Text parentPath, name;
  SplitWorkDir(workDir, &parentPath, &name);
  if (name.empty()) return;
  // A file of that name is not the work folder; a link at its name is
  // deleted as the link.
  const uint32_t attributes = files.Attributes(WithoutTrailingBackslash(workDir));
  if (attributes == kInvalidAttributes || !(attributes & (kAttributeDirectory | kAttributeReparsePoint))) return;
  Text systemMessage;
  std::unique_ptr<OpenFolder> parent = files.OpenFolderAt(parentPath, &systemMessage);
  if (parent) RemoveEntry(*parent, name);
}
