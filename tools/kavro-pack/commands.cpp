/*
 * Runs the command-line front end. RunKavroPack takes the command from the first argument, answers
 * --help from the kHelp texts, and passes the remaining arguments to Lint, Build, List, Extract or
 * Verify. Each command parses its own options with Parse. It reads the package as a folder scan, a
 * lone install.ini, or an archive inside an installer or zip. Failures are thrown: UsageError for
 * bad arguments and Error for package problems, and RunKavroPack turns them into exit statuses 2
 * and 1 in one place. Build writes through PendingFile, so the output appears only when it is
 * complete. Extract checks every entry name before it writes any file.
 */
#include "tools/kavro-pack/commands.h"

#include <map>
#include <optional>

#include "package/entry_name.h"
#include "platform/error.h"
#include "platform/text_case.h"
#include "tools/kavro-pack/byte_order.h"
#include "tools/kavro-pack/console.h"
#include "tools/kavro-pack/installer_image.h"
#include "tools/kavro-pack/lint.h"
#include "tools/kavro-pack/package_archive.h"
#include "tools/kavro-pack/zip_writer.h"

namespace {

// Printed to stderr with status 2 when no command is given or the command is unknown. Printed to
// stdout with status 0 for `help` with no known topic.
const Text kOverview =
    u"usage: kavro-pack COMMAND [OPTIONS]\n"
    u"\n"
    u"Packages a CorelDRAW plug-in into a ready KavroSetup installer.\n"
    u"\n"
    u"commands:\n"
    u"  lint     PACKAGE_DIR|install.ini|Setup.exe   check a package as the installer would read it\n"
    u"  build    PACKAGE_DIR -o Setup.exe            put a package into the installer\n"
    u"  list     Setup.exe|package.zip               list the package's files\n"
    u"  extract  Setup.exe|package.zip -C DIR        unpack the package into DIR\n"
    u"  verify   Setup.exe                           check an installer before it ships\n"
    u"\n"
    u"`kavro-pack COMMAND --help` tells more. Exit status: 0 success, 1 package error, 2 bad usage.\n";

// Keyed by command name. RunKavroPack also uses these keys as the list of known commands, so a
// command added to the dispatch needs an entry here or it is rejected as unknown.
const std::map<Text, Text> kHelp = {
    {u"lint",
     u"usage: kavro-pack lint PACKAGE_DIR|install.ini|Setup.exe [--code-page N]\n"
     u"\n"
     u"Reads install.ini exactly as the installer would and prints, for the twelve\n"
     u"editions, whether each is supported and every file its plan installs, under a\n"
     u"sample install root. Then it prints the errors (what would fail on a customer's\n"
     u"machine) and the warnings. Given only an install.ini, the package's files are\n"
     u"not checked.\n"
     u"\n"
     u"  --code-page N   the Windows ANSI code page in which an install.ini without a\n"
     u"                  UTF-16 byte-order mark is read (default 936, Chinese)\n"
     u"\n"
     u"Exit status 1 when there is an error; warnings alone give 0.\n"},
    {u"build",
     u"usage: kavro-pack build PACKAGE_DIR -o Setup.exe [--stub KavroSetup.exe]\n"
     u"                        [--code-page N] [--keep-encoding]\n"
     u"\n"
     u"Lints the package and, when it has no error, writes the installer: the stub\n"
     u"with the package archive as its resource RCDATA \"INSTALL\". The archive is the\n"
     u"same for the same files: fixed times, names in a fixed order, every file\n"
     u"deflated unless storing it is no larger. Symbolic links are never followed.\n"
     u"Nothing is written to Setup.exe unless the whole build succeeds.\n"
     u"\n"
     u"  -o FILE          the installer to write\n"
     u"  --stub FILE      the installer whose package is replaced (default:\n"
     u"                   KavroSetup.exe beside kavro-pack); it must not be signed:\n"
     u"                   sign the installer after packing\n"
     u"  --code-page N    the code page of an ANSI install.ini (default 936)\n"
     u"  --keep-encoding  ship install.ini as it is; by default an ANSI file is\n"
     u"                   converted to UTF-16LE with a byte-order mark, which every\n"
     u"                   Windows reads alike whatever its code page\n"},
    {u"list",
     u"usage: kavro-pack list Setup.exe|package.zip\n"
     u"\n"
     u"Lists the package's entries in archive order: size, method and name, read\n"
     u"with the installer's own reader. A name the installer would refuse is an error.\n"},
    {u"extract",
     u"usage: kavro-pack extract Setup.exe|package.zip -C DIR\n"
     u"\n"
     u"Unpacks the package into DIR (made if missing) as the installer unpacks it:\n"
     u"every name is checked before anything is written, existing files are\n"
     u"replaced, and nothing is written through a symbolic link.\n"},
    {u"verify",
     u"usage: kavro-pack verify Setup.exe [--code-page N]\n"
     u"\n"
     u"Checks an installer: the package is there and every entry's CRC-32 holds, the\n"
     u"package lints without error, and the resources the window needs (icon\n"
     u"MAINICON, version record, manifest) are present.\n"},
};

// Thrown for a malformed command line. RunKavroPack catches it separately from Error, so the
// message is followed by that command's help and the status is 2 rather than 1.
struct UsageError {
  Text message;
};

[[noreturn]] void Usage(Text message) { throw UsageError{std::move(message)}; }

// The operands and options of one command.
struct Arguments {
  std::vector<Text> operands;
  // Maps an option name to its value; each valued option may appear only once.
  std::map<Text, Text> values;
  // Records that a flag is present; repeating a flag is accepted.
  std::map<Text, bool> flags;
};

// Sorts raw into options and operands. A name in `valued` takes the next argument as its value
// whatever it looks like, so `-o -x` names the file -x. A name in `flagged` is recorded. Any other
// argument longer than one character that starts with '-' is refused. Everything else, including a
// lone '-', is an operand.
Arguments Parse(const std::vector<Text>& raw, const std::vector<Text>& valued, const std::vector<Text>& flagged) {
  Arguments parsed;
  for (size_t i = 0; i < raw.size(); ++i) {
    const Text& argument = raw[i];
    bool isValued = std::find(valued.begin(), valued.end(), argument) != valued.end();
    bool isFlag = std::find(flagged.begin(), flagged.end(), argument) != flagged.end();
    if (isValued) {
      // A valued option given as the last argument has nothing to consume.
      if (i + 1 >= raw.size()) Usage(argument + u" needs a value");
      // Giving an option twice is an error; the last value does not win.
      if (parsed.values.count(argument)) Usage(argument + u" is given twice");
      parsed.values[argument] = raw[++i];
    } else if (isFlag) {
      parsed.flags[argument] = true;
    } else if (argument.size() > 1 && argument[0] == u'-') {
      Usage(u"unknown option " + argument);
    } else {
      parsed.operands.push_back(argument);
    }
  }
  return parsed;
}

Text OneOperand(const Arguments& arguments, TextView what) {
  if (arguments.operands.size() != 1) Usage(u"give exactly one " + Text(what));
  return arguments.operands[0];
}

// Returns kDefaultCodePage when the option is absent. Otherwise it accepts only plain decimal
// digits that give a value from 1 to 65535.
unsigned CodePage(const Arguments& arguments) {
  auto found = arguments.values.find(u"--code-page");
  if (found == arguments.values.end()) return kDefaultCodePage;
  unsigned value = 0;
  for (char16_t c : found->second) {
    // Checking value before the multiply keeps it at most 655359, so the unsigned never overflows.
    // For "700000" the sixth digit arrives when value is already 70000, and it is refused.
    if (c < u'0' || c > u'9' || value > 65535) Usage(u"--code-page takes a number such as 936 or 1252");
    value = value * 10 + (c - u'0');
  }
  // Catches an empty value, 0, and a five-digit value above the limit, such as 70000, that the
  // loop let through.
  if (found->second.empty() || value == 0 || value > 65535) Usage(u"--code-page takes a number such as 936 or 1252");
  return value;
}

Text Number(uint64_t n) { return FromUtf8(std::to_string(n)); }

// Prints the findings and a count; answers whether there was an error.
bool Report(const Text& label, const LintResult& result) {
  for (const Finding& finding : result.findings) PrintFinding(label, finding);
  int errors = result.Count(Finding::kError);
  int warnings = result.Count(Finding::kWarning);
  // The summary goes to stderr and uses the singular only for exactly one, e.g. "1 error, 3
  // warnings". It is printed even when both counts are zero.
  PrintError(label + u": " + Number(errors) + (errors == 1 ? u" error, " : u" errors, ") + Number(warnings) +
             (warnings == 1 ? u" warning" : u" warnings"));
  return errors > 0;
}

// Scans a directory as a package folder. Any other existing path is opened as an archive or
// installer, and its View is returned. A failed status query is reported as the path not existing.
PackageView ViewOf(const fs::path& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) Raise(u"\"" + Display(path) + u"\" does not exist.");
  if (fs::is_directory(status)) return ScanFolder(path);
  PackageArchive archive(path);
  return archive.View();
}

// Tells a zip (PK) or an executable (MZ) apart from a text install.ini by the first two bytes. A
// file that cannot be opened, or has fewer than two bytes, counts as neither.
bool IsArchiveOrInstaller(const fs::path& path) {
  Text ignored;
  FileHandle file = OpenForReading(path, &ignored);
  char mark[4] = {};
  if (!file || std::fread(mark, 1, 4, file.get()) < 2) return false;
  return (mark[0] == 'M' && mark[1] == 'Z') || (mark[0] == 'P' && mark[1] == 'K');
}

int Lint(const std::vector<Text>& raw) {
  Arguments arguments = Parse(raw, {u"--code-page"}, {});
  fs::path path = PathFrom(OneOperand(arguments, u"package folder, install.ini or installer"));
  unsigned codePage = CodePage(arguments);
  std::error_code error;
  // A regular file that is neither archive nor installer is read as a bare install.ini. Folders,
  // archives, installers and paths whose status query fails all go to ViewOf, which raises for a
  // missing path.
  PackageView view = fs::is_regular_file(path, error) && !IsArchiveOrInstaller(path) ? ReadConfigFile(path)
                                                                                       : ViewOf(path);
  LintResult result = Lint(view, codePage);
  if (view.configOnly) PrintLine(u"only install.ini was given: the package's files are not checked");
  for (const Text& line : result.lines) PrintLine(line);
  return Report(view.label, result) ? kPackageError : kSuccess;
}

// Gives the ProgressBar its total, so it must use the same sizes that Build later passes to
// Advance.
uint64_t TotalSize(const PackageView& view) {
  uint64_t total = 0;
  for (const PackageFile& file : view.files) total += file.size;
  return total;
}

// A file beside the target that becomes the target only when it is whole.
class PendingFile {
 public:
  // Writes go to the target name plus ".partial"; only Commit touches the target. A failure to
  // create the temporary file raises at once, before any stub byte is copied.
  explicit PendingFile(const fs::path& target) : target_(target), temporary_(target) {
    temporary_ += ".partial";
    Text message;
    file_ = CreateForWriting(temporary_, true, &message);
    if (!file_) Raise(u"Cannot create \"" + Display(temporary_) + u"\": " + message + u".");
  }
  // Reached with file_ still open only when Commit never ran, e.g. after an exception during the
  // build. The partial file is then closed and deleted, and any existing target is left as it was.
  ~PendingFile() {
    if (!file_) return;
    file_.reset();
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
  std::FILE* get() { return file_.get(); }
  // Call once, after the last write. release() empties file_, so the destructor does nothing
  // afterwards, and on either failure the temporary file is removed here instead. The fclose
  // result is checked because buffered data may fail to reach the disk only at close.
  void Commit() {
    if (std::fclose(file_.release()) != 0) {
      Finish();
      Raise(u"Cannot write \"" + Display(temporary_) + u"\": the disk may be full.");
    }
    Text message;
    if (!ReplaceWith(temporary_, target_, &message)) {
      Finish();
      Raise(u"Cannot write \"" + Display(target_) + u"\": " + message + u".");
    }
  }

 private:
  void Finish() {
    std::error_code ignored;
    fs::remove(temporary_, ignored);
  }
  fs::path target_;
  fs::path temporary_;
  FileHandle file_;
};

// The steps run in order: options and folder are checked, the folder is scanned and linted, and
// only a lint with no error leads on to checking the stub and creating the output's temporary
// file. A failing lint therefore leaves no file behind.
int Build(const std::vector<Text>& raw) {
  Arguments arguments = Parse(raw, {u"-o", u"--stub", u"--code-page"}, {u"--keep-encoding"});
  fs::path folder = PathFrom(OneOperand(arguments, u"package folder"));
  if (!arguments.values.count(u"-o")) Usage(u"name the installer to write with -o Setup.exe");
  fs::path output = PathFrom(arguments.values[u"-o"]);
  fs::path stub = arguments.values.count(u"--stub") ? PathFrom(arguments.values[u"--stub"])
                                                    : OwnFolder() / "KavroSetup.exe";
  unsigned codePage = CodePage(arguments);
  std::error_code error;
  if (!fs::is_directory(folder, error)) Raise(u"\"" + Display(folder) + u"\" is not a folder.");

  PackageView view = ScanFolder(folder);
  // Lint runs on the converted text, so what is checked is what ships. flags[] on a missing key
  // inserts false, which means the flag was not given.
  if (view.config && !arguments.flags[u"--keep-encoding"]) *view.config = ToUtf16Config(*view.config, codePage);
  LintResult result = Lint(view, codePage);
  if (Report(view.label, result)) {
    PrintError(u"kavro-pack: nothing written: fix the errors above first");
    return kPackageError;
  }
  if (!fs::is_regular_file(stub, error)) Raise(u"The stub \"" + Display(stub) + u"\" does not exist; name it with --stub.");

  uint64_t archiveSize = 0;
  // Declared outside the inner block so that it outlives the stub handle; Commit below depends on
  // the stub being closed first.
  PendingFile pending(output);
  {
    Text message;
    FileHandle stubHandle = OpenForReading(stub, &message);
    if (!stubHandle) Raise(u"Cannot open the stub \"" + Display(stub) + u"\": " + message + u".");
    NativeReadableFile stubFile(std::move(stubHandle));
    ProgressBar progress(TotalSize(view));
    // WriteInstaller copies the stub and then calls this with the stream and the file offset where
    // the archive starts. The callback writes the archive there and must return its length, which
    // WriteInstaller uses as the payload size.
    WriteInstaller(stubFile, Display(stub), pending.get(), Display(output), [&](std::FILE* out, uint64_t offset) {
      ZipWriter zip(out, offset, Display(output));
      for (const PackageFile& file : view.files) {
        // The install.ini entry is written from view.config, converted unless --keep-encoding, not
        // from disk. The bar still advances by the size on disk, the figure TotalSize counted, so
        // it reaches 100%.
        if (IsConfigName(file.name) && view.config) {
          zip.AddBytes(file.name, *view.config);
          progress.Advance(file.size);
        } else {
          zip.AddFile(file.name, file.path, file.size, [&](uint64_t bytes) { progress.Advance(bytes); });
        }
      }
      archiveSize = zip.Finish();
      return archiveSize;
    });
  }
  // The stub is closed by now: Windows replaces no file that is open, and the stub may be the output.
  pending.Commit();
  PrintLine(u"wrote " + Display(output) + u": " + Number(view.files.size()) + u" files, package " + Number(archiveSize) +
            u" bytes");
  return kSuccess;
}

// "stored " carries a trailing space so it matches the seven characters of "deflate" and the names
// stay aligned. Any other method prints as its number.
Text MethodName(uint16_t method) { return method == 0 ? u"stored " : method == 8 ? u"deflate" : Number(method); }

// Right-aligns text in a column: "42" at width 12 gets ten leading spaces. Text already as wide or
// wider is returned unchanged.
Text PadLeft(Text text, size_t width) { return text.size() < width ? Text(width - text.size(), u' ') + text : text; }

// Every name checked first, as the installer does before it writes anything.
bool CheckNames(PackageArchive& archive) {
  bool ok = true;
  for (const ZipEntry& entry : archive.Reader().Entries()) {
    // Each refusal is reported and the loop goes on, so one run lists every bad name, not only the
    // first.
    try {
      CheckEntryName(entry.name);
    } catch (const Error& refused) {
      PrintError(archive.Label() + u": error: " + refused.message);
      ok = false;
    }
  }
  return ok;
}

int List(const std::vector<Text>& raw) {
  Arguments arguments = Parse(raw, {}, {});
  PackageArchive archive(PathFrom(OneOperand(arguments, u"installer or archive")));
  uint64_t total = 0;
  for (const ZipEntry& entry : archive.Reader().Entries()) {
    PrintLine(PadLeft(Number(entry.size), 12) + u"  " + MethodName(entry.method) + u"  " + entry.name);
    total += entry.size;
  }
  PrintLine(PadLeft(Number(total), 12) + u"  " + Number(archive.Reader().Entries().size()) + u" entries");
  // Names are checked after the listing, so a package with refused names is still listed in full
  // before the exit status reports the problem.
  return CheckNames(archive) ? kSuccess : kPackageError;
}

class FileSink : public EntrySink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  // Returns false on a short write, such as on a full disk.
  bool Write(const void* data, size_t size) override { return std::fwrite(data, 1, size, file_) == size; }

 private:
  std::FILE* file_;
};

class NullSink : public EntrySink {
 public:
  // Discards the bytes, so Verify can run Extract over an entry just for the errors it raises.
  bool Write(const void*, size_t) override { return true; }
};

// Nothing is written through a link: a planted one could lead anywhere.
void RefuseLinksOnTheWay(const fs::path& root, const fs::path& relative) {
  // Tests every prefix below root, the final target included. For a/b/c.txt it checks root/a,
  // root/a/b and root/a/b/c.txt; root itself is not tested.
  fs::path at = root;
  for (const fs::path& part : relative) {
    at /= part;
    if (IsLink(at)) {
      Raise(u"Cannot write \"" + Display(at) + u"\": it is a symbolic link, and nothing is written through links.");
    }
  }
}

int Extract(const std::vector<Text>& raw) {
  Arguments arguments = Parse(raw, {u"-C"}, {});
  fs::path source = PathFrom(OneOperand(arguments, u"installer or archive"));
  if (!arguments.values.count(u"-C")) Usage(u"name the folder to unpack into with -C DIR");
  fs::path folder = PathFrom(arguments.values[u"-C"]);
  PackageArchive archive(source);
  // Every name is checked before the folder is even made, so a refused name leaves the disk
  // untouched.
  if (!CheckNames(archive)) return kPackageError;
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder, error)) Raise(u"Cannot make the folder \"" + Display(folder) + u"\".");
  for (const ZipEntry& entry : archive.Reader().Entries()) {
    Text name = entry.name;
    // Backslashes become slashes, so a name written with either separator splits into the same
    // components. relative_path then drops any root name and root directory.
    for (char16_t& c : name) c = c == u'\\' ? u'/' : c;
    fs::path relative = PathFrom(name).relative_path();
    RefuseLinksOnTheWay(folder, relative);
    fs::path target = folder / relative;
    // Errors here are left in `error` and not checked. A directory that could not be made shows up
    // instead as the CreateForWriting failure below.
    fs::create_directories(entry.IsFolder() ? target : target.parent_path(), error);
    if (entry.IsFolder()) continue;
    // An existing file may be a hard link to one elsewhere: it goes first.
    fs::remove(target, error);
    Text message;
    FileHandle file = CreateForWriting(target, false, &message);
    if (!file) Raise(u"Cannot create file \"" + Display(target) + u"\": " + message + u".");
    FileSink sink(file.get());
    archive.Reader().Extract(entry, sink);
    // The close result is checked because buffered data may fail to reach the disk only at close.
    if (std::fclose(file.release()) != 0) Raise(u"Cannot write \"" + Display(target) + u"\".");
  }
  PrintLine(u"extracted " + Number(archive.Reader().Entries().size()) + u" entries into " + Display(folder));
  return kSuccess;
}

// Returns the first resource of the given type whose name matches. With name null, any name
// matches. Otherwise the text must match ignoring case, and the number must match exactly.
const Resource* FindResource(const std::vector<Resource>& resources, const ResourceId& type, const ResourceId* name) {
  for (const Resource& resource : resources) {
    if (resource.type == type &&
        (!name || (LowerCase(resource.name.name) == LowerCase(name->name) && resource.name.id == name->id))) {
      return &resource;
    }
  }
  return nullptr;
}

// The resources the window needs, as missing-resource messages.
std::vector<Text> MissingResources(const fs::path& path, PackageArchive& archive) {
  std::vector<Text> missing;
  const std::vector<Resource>& resources = archive.Resources();
  ResourceId mainIcon{0, u"MAINICON"};
  const Resource* group = FindResource(resources, ResourceId{kResourceGroupIcon, u""}, &mainIcon);
  if (!group) {
    missing.push_back(u"the main icon MAINICON is missing");
  } else {
    // Every image that the icon group names must be there.
    Text message;
    FileHandle handle = OpenForReading(path, &message);
    NativeReadableFile file(std::move(handle));
    PeImage image = ReadPeImage(file, archive.Label());
    std::optional<uint64_t> at = image.FileOffsetOf(group->rva, group->size);
    // An icon group is a 6-byte header whose word at offset 4 counts 14-byte entries, each with an
    // icon image id at entry offset 12. Example: count 2 needs 6 + 28 = 34 bytes, and the second
    // id sits at 6 + 14 + 12 = 32.
    std::vector<uint8_t> bytes(group->size);
    if (!at || group->size < 6 || !file.ReadAt(*at, bytes.data(), bytes.size())) {
      missing.push_back(u"the icon group MAINICON is damaged");
    } else {
      uint16_t count = Get16(&bytes[4]);
      // A bad count is recorded, but the loop still checks every entry that fits in the bytes
      // read.
      if (count == 0 || 6 + 14u * count > bytes.size()) missing.push_back(u"the icon group MAINICON is damaged");
      for (uint16_t i = 0; i < count && 6 + 14u * (i + 1) <= bytes.size(); ++i) {
        ResourceId image{Get16(&bytes[6 + 14 * i + 12]), u""};
        if (!FindResource(resources, ResourceId{kResourceIcon, u""}, &image)) {
          missing.push_back(u"icon image " + Number(image.id) + u" of MAINICON is missing");
        }
      }
    }
  }
  if (!FindResource(resources, ResourceId{kResourceVersion, u""}, nullptr)) missing.push_back(u"the version record is missing");
  ResourceId one{1, u""};
  // Only a manifest with id 1 counts; a manifest under another id is reported as missing.
  if (!FindResource(resources, ResourceId{kResourceManifest, u""}, &one)) missing.push_back(u"the manifest is missing");
  return missing;
}

// Collects every problem instead of stopping at the first. Entry decoding, missing resources and
// lint all run, and their failures are combined into ok.
int Verify(const std::vector<Text>& raw) {
  Arguments arguments = Parse(raw, {u"--code-page"}, {});
  fs::path path = PathFrom(OneOperand(arguments, u"installer"));
  unsigned codePage = CodePage(arguments);
  PackageArchive archive(path);
  if (!archive.IsInstaller()) Raise(u"\"" + archive.Label() + u"\" is not an installer; verify checks a Setup.exe.");
  bool ok = true;
  for (const ZipEntry& entry : archive.Reader().Entries()) {
    if (entry.IsFolder()) continue;
    NullSink sink;
    try {
      archive.Reader().Extract(entry, sink);
    } catch (const Error& error) {
      PrintError(archive.Label() + u": error: " + error.message);
      ok = false;
    }
  }
  for (const Text& problem : MissingResources(path, archive)) {
    PrintError(archive.Label() + u": error: " + problem);
    ok = false;
  }
  LintResult result = Lint(archive.View(), codePage);
  // Report runs before ok is read, so lint findings print even when earlier checks already failed.
  // Written the other way round, && would skip it.
  ok = !Report(archive.Label(), result) && ok;
  PrintLine(ok ? u"verified " + archive.Label() + u": " + Number(archive.Reader().Entries().size()) +
                     u" entries, CRCs, lint and resources in order"
               : u"verification of " + archive.Label() + u" failed");
  return ok ? kSuccess : kPackageError;
}

// Finds the option anywhere after the command, even where it would be an option's value, and it
// takes precedence over running the command.
bool WantsHelp(const std::vector<Text>& arguments) {
  for (const Text& argument : arguments) {
    if (argument == u"--help" || argument == u"-h") return true;
  }
  return false;
}

}  // namespace

int RunKavroPack(const std::vector<Text>& arguments) {
  if (arguments.empty()) {
    PrintError(kOverview);
    return kUsageError;
  }
  const Text& command = arguments[0];
  std::vector<Text> rest(arguments.begin() + 1, arguments.end());
  // `help TOPIC` prints that command's text. With no topic, or an unknown one, it prints the
  // overview, still with status 0.
  if (command == u"--help" || command == u"-h" || command == u"help") {
    auto topic = rest.empty() ? kHelp.end() : kHelp.find(rest[0]);
    WriteText(stdout, topic == kHelp.end() ? kOverview : topic->second);
    return kSuccess;
  }
  auto help = kHelp.find(command);
  if (help == kHelp.end()) {
    PrintError(u"kavro-pack: unknown command \"" + command + u"\"\n\n" + kOverview);
    return kUsageError;
  }
  if (WantsHelp(rest)) {
    WriteText(stdout, help->second);
    return kSuccess;
  }
  try {
    if (command == u"lint") return Lint(rest);
    if (command == u"build") return Build(rest);
    if (command == u"list") return List(rest);
    if (command == u"extract") return Extract(rest);
    // Only "verify" gets here, because the kHelp lookup above has already refused any name outside
    // the five commands.
    return Verify(rest);
  } catch (const UsageError& usage) {
    PrintError(u"kavro-pack " + command + u": " + usage.message + u"\n\n" + help->second);
    return kUsageError;
  } catch (const Error& error) {
    PrintError(u"kavro-pack " + command + u": " + error.message);
    return kPackageError;
  } catch (const std::exception& error) {
    PrintError(u"kavro-pack " + command + u": " + FromUtf8(error.what()));
    return kPackageError;
  }
}
