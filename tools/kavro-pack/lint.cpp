/*
 * Checks a package the way the installer would read it. install.ini is parsed from memory by the
 * shared profile engine under a chosen ANSI code page. Each catalogued edition's install plan is
 * built against a sample install root, and every source and destination in it is tested. Linter
 * starts from the findings the package view already holds and adds its own errors and warnings,
 * while filling one report line per edition and per plan entry. Sources are looked up
 * case-insensitively in a lowercase map of the package's files, and each match is recorded so that
 * a last pass can warn about files no plan uses.
 */
#include "tools/kavro-pack/lint.h"

#include <map>
#include <set>

#include "editions/install_plan.h"
#include "editions/support_flags.h"
#include "platform/code_page.h"
#include "platform/error.h"
#include "platform/profile_engine.h"
#include "platform/text_case.h"

namespace {

// Where the installer unpacks its package on a typical machine.
const Text kPackageDir = u"C:\\Users\\Vendor\\AppData\\Local\\Temp\\cpginstall\\install\\";
// The section whose keys name the supported editions; CheckSupportKeys reads it and Run's error
// message quotes it.
const Text kSupportSection = u"支持";
// The limit counts the terminating null, so a file path may hold at most 259 characters, which is
// why DestinationFault fails on length >= limit.
constexpr size_t kMaxPath = 260;
constexpr size_t kMaxFolderPath = 248;  // CreateDirectoryW leaves room for an 8.3 file name

// install.ini in memory, read by the same engine that reads it on Linux and
// with the rules of GetPrivateProfileStringW.
class MemoryProfileApi : public ProfileApi {
 public:
  // Keeps only a reference to the bytes, so they must outlive this object; in Run they are the
  // view's config, which does.
  MemoryProfileApi(const std::string& bytes, unsigned codePage) : bytes_(bytes), codePage_(codePage) {}
  uint32_t GetString(const char16_t* section, const char16_t* key, const char16_t* fallback, char16_t* buffer,
                     uint32_t size, const char16_t*) override {
    // The last argument, the file name, is ignored because the bytes are already in memory.
    return ProfileRead(bytes_, codePage_, section, key, fallback, buffer, size);
  }
  // Writes are refused because the linter only reads the configuration.
  bool WriteString(const char16_t*, const char16_t*, const char16_t*, const char16_t*) override { return false; }

 private:
  const std::string& bytes_;
  unsigned codePage_;
};

// Where the edition's host is usually installed: 32-bit hosts under
// "Program Files (x86)" on 64-bit Windows, the longer and so the stricter root.
Text SampleRoot(const Edition& edition) {
  Text caption = edition.caption;
  // The release is the caption up to its first space; a caption without a space is taken whole,
  // since find then returns npos.
  Text release = caption.substr(0, caption.find(u' '));
  Text programs = edition.win64Only ? u"C:\\Program Files\\" : u"C:\\Program Files (x86)\\";
  return programs + u"Corel\\CorelDRAW Graphics Suite " + release + u"\\";
}

Text Number(uint64_t n) { return FromUtf8(std::to_string(n)); }

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Splits on both slash kinds and drops empty parts, so a\\b/ gives a and b; the loop runs to
// size() inclusive so that the last part is closed too.
std::vector<Text> Parts(TextView path) {
  std::vector<Text> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// Compares the part up to its first dot, lowercased and with trailing spaces dropped, against the
// reserved device names: "COM1.txt" gives "com1" and "nul .log" gives "nul", both devices, while
// "com0" and "com10" are not.
bool IsDevice(TextView part) {
  Text base = LowerCase(part.substr(0, part.find(u'.')));
  while (!base.empty() && base.back() == u' ') base.pop_back();
  for (TextView device : {u"con", u"prn", u"aux", u"nul"}) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.starts_with(u"com") || base.starts_with(u"lpt")) && base[3] >= u'1' &&
         base[3] <= u'9';
}

// Why installing to this destination would fail or write elsewhere; empty when it would not.
Text DestinationFault(const Text& relative, const Text& full, const Text& root) {
  // The checks run in order and the first fault found is returned, so a path with several faults
  // reports only one.
  if (relative.empty()) return u"the destination is empty";
  // A leading separator or a drive letter's colon makes the path absolute.
  if (IsSeparator(relative[0]) || (relative.size() >= 2 && relative[1] == u':')) {
    return u"the destination is an absolute path; it must be relative to the host's folder";
  }
  for (const Text& part : Parts(relative)) {
    if (part == u"..") return u"the destination climbs out of the host's folder with \"..\"";
    for (char16_t c : part) {
      if (c < 32 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' || c == u'*') {
        return u"the destination holds a character that Windows forbids in file names";
      }
    }
    // "." is exempt from the trailing-dot rule because it names the current folder, which Parts
    // keeps as a part.
    if (part != u"." && (part.back() == u'.' || part.back() == u' ')) {
      return u"a part of the destination ends with a dot or a space, which Windows drops";
    }
    if (IsDevice(part)) return u"a part of the destination is the name of a device";
  }
  // The trailing separator of a folder destination is not counted, and folders get the lower
  // limit.
  bool folder = IsSeparator(relative.back());
  size_t length = full.size() - (folder ? 1 : 0);
  size_t limit = folder ? kMaxFolderPath : kMaxPath;
  // Example: a file path of 260 characters fails with "at most 259"; a 249-character folder path
  // ending in a backslash counts as 248 and fails with "at most 247".
  if (length >= limit) {
    return u"the destination is " + Number(length) + u" characters long under " + root +
           u", and Windows allows at most " + Number(limit - 1);
  }
  return Text();
}

// True only when some byte is 0x80 or above and decoding as UTF-8 then encoding again gives back
// the same bytes, so pure ASCII, which reads alike in every code page, never triggers the hint.
bool LooksLikeUtf8(const std::string& bytes) {
  bool wide = false;
  for (unsigned char c : bytes) wide = wide || c >= 0x80;
  return wide && ToUtf8(FromUtf8(bytes)) == bytes;
}

class Linter {
 public:
  Linter(const PackageView& view, unsigned codePage) : view_(view), codePage_(codePage) {
    // Keys are lowercased names so that lookups ignore case; when two files differ only by case,
    // emplace keeps the first.
    for (const PackageFile& file : view.files) files_.emplace(LowerCase(file.name), &file);
  }

  LintResult Run() {
    // Findings from reading the package come first, in their order.
    result_.findings = view_.findings;
    if (!view_.config) {
      // When the view is configOnly, a missing install.ini is not reported.
      if (!view_.configOnly) Error(u"the package has no install.ini, so the installer would offer no edition");
      return std::move(result_);
    }
    const std::string& config = *view_.config;
    CheckEncoding(config);
    MemoryProfileApi api(config, codePage_);
    ProfileFile file(api, u"install.ini");
    SupportFlags flags = ReadSupportFlags(file);
    CheckSupportKeys(file);
    bool any = false;
    // Every edition gets its report line in catalogue order, supported or not.
    for (int i = 0; i < kEditionCount; ++i) {
      any = any || flags[i];
      Edition(file, i, flags[i]);
    }
    if (!any) {
      Error(u"install.ini supports no edition, so the installer would offer nothing (section [支持] read in code page " +
            Number(codePage_) + u")");
    }
    // Skipped for a configOnly view, because CheckSource then marks nothing as used.
    if (!view_.configOnly) CheckUnused();
    return std::move(result_);
  }

 private:
  void Error(Text message) { result_.findings.push_back({Finding::kError, std::move(message)}); }
  void Warning(Text message) { result_.findings.push_back({Finding::kWarning, std::move(message)}); }

  void CheckEncoding(const std::string& config) {
    // A file that starts with the UTF-16LE byte-order mark needs no encoding warning.
    if (IsUtf16Config(config)) return;
    // An archive goes into the installer byte for byte, so only a folder is converted.
    Text remedy = view_.archived
                      ? u"save it as UTF-16 with a byte-order mark in the archive, or build from the package folder"
                      : u"`kavro-pack build` converts it to UTF-16 unless --keep-encoding";
    Warning(u"install.ini is ANSI text: the installer reads it right only where Windows' ANSI code page is " +
            Number(codePage_) + u" (" + remedy + u")");
    // The UTF-8 hint is pointless when the code page in use is already 65001.
    if (codePage_ != 65001 && LooksLikeUtf8(config)) {
      Warning(u"install.ini looks like UTF-8 text; if it is, lint and build with --code-page 65001");
    }
  }

  void CheckSupportKeys(const ProfileFile& file) {
    for (const Text& key : file.ReadSection(kSupportSection)) {
      // Empty keys and keys starting with # or ; are passed over as comments.
      if (key.empty() || key[0] == u'#' || key[0] == u';') continue;
      bool known = false;
      // Key matching against the catalogue ignores case.
      for (const ::Edition& edition : EditionCatalogue) known = known || LowerCase(key) == LowerCase(edition.key);
      if (!known) Warning(u"key \"" + key + u"\" of section [支持] names no edition, so it has no effect");
    }
  }

  void Edition(const ProfileFile& file, int index, bool supported) {
    // The type is written ::Edition because this member function's own name hides it inside the
    // class.
    const ::Edition& edition = EditionCatalogue[index];
    Text key = edition.key;
    // Pads the key to nine characters so the status words line up, leaving at least one space
    // after a longer key: "x5" gets seven spaces. The plan lines below are indented by the same
    // nine characters.
    Text label = key + Text(key.size() < 9 ? 9 - key.size() : 1, u' ');
    if (!supported) {
      result_.lines.push_back(label + u"not supported");
      return;
    }
    const Text root = SampleRoot(edition);
    result_.lines.push_back(label + u"supported, sample root " + root);
    std::optional<InstallPlan> plan;
    // A plan that cannot be built is reported as an error and leaves plan empty, so the edition's
    // entries are skipped.
    try {
      plan = BuildInstallPlan(file, kPackageDir, edition.key, root + u"Config");
    } catch (const ::Error& error) {
      Error(u"[" + key + u"]: " + error.message + u" (the installer would stop at start)");
    }
    if (!plan) return;
    if (plan->empty()) Warning(u"[" + key + u"] is supported but lists no file, so installing it copies nothing");
    for (const auto& [source, destination] : *plan) {
      // The package folder and the sample root are cut off by length, clamped so that a shorter
      // string gives an empty remainder instead of throwing.
      Text relativeSource = source.substr(std::min(source.size(), kPackageDir.size()));
      Text relativeDestination = destination.substr(std::min(destination.size(), root.size()));
      // A destination ending in a separator is a folder to create, so it has no source file to
      // check.
      bool folder = !destination.empty() && IsSeparator(destination.back());
      result_.lines.push_back(u"         " + (folder ? Text(u"(folder)") : relativeSource) + u" -> " + destination);
      if (!folder) CheckSource(key, relativeSource);
      Text fault = DestinationFault(relativeDestination, destination, root);
      if (!fault.empty()) Error(u"[" + key + u"] \"" + relativeDestination + u"\": " + fault);
    }
  }

  void CheckSource(const Text& key, const Text& source) {
    // Normalises the source to the archive's form, with parts joined by "/" and "." dropped, so
    // ".\Data\a.cpg" becomes "Data/a.cpg"; a ".." anywhere is an error and ends the check.
    std::vector<Text> parts = Parts(source);
    Text name;
    for (const Text& part : parts) {
      if (part == u"..") {
        Error(u"[" + key + u"] source \"" + source + u"\" climbs out of the package with \"..\"");
        return;
      }
      if (part == u".") continue;
      name += (name.empty() ? u"" : u"/") + part;
    }
    // Without the package's file list no lookup is made, so nothing is marked as used.
    if (view_.configOnly) return;
    auto found = files_.find(LowerCase(name));
    if (found != files_.end()) {
      used_.insert(found->first);
      return;
    }
    // The map is sorted, so the first key not below "name/" starts with it exactly when some file
    // lies under that folder: "data" with a file "data/a.cpg" is reported as a folder.
    Text folder = LowerCase(name) + u"/";
    auto next = files_.lower_bound(folder);
    if (next != files_.end() && next->first.starts_with(folder)) {
      Error(u"[" + key + u"] source \"" + source + u"\" is a folder, not a file");
    } else {
      Error(u"[" + key + u"] source \"" + source + u"\" is not in the package");
    }
  }

  void CheckUnused() {
    for (const auto& [name, file] : files_) {
      // install.ini and the companion tool are read by the installer itself.
      if (used_.count(name) || name == u"install.ini" || name == u"ct.exe") continue;
      Warning(u"\"" + file->name + u"\" is used by no install plan");
    }
  }

  const PackageView& view_;
  unsigned codePage_;
  // Maps each lowercase name to the view's file entry; the pointers stay valid while view_ lives.
  std::map<Text, const PackageFile*> files_;
  // Lowercase names that some plan source matched.
  std::set<Text> used_;
  LintResult result_;
};

}  // namespace

int LintResult::Count(Finding::Kind kind) const {
  int n = 0;
  for (const Finding& finding : findings) n += finding.kind == kind ? 1 : 0;
  return n;
}

// Each Linter is used once, because Run moves its result out.
LintResult Lint(const PackageView& view, unsigned codePage) { return Linter(view, codePage).Run(); }

// Only the little-endian byte-order mark FF FE is recognised.
bool IsUtf16Config(const std::string& config) { return config.size() >= 2 && config[0] == '\xFF' && config[1] == '\xFE'; }

std::string ToUtf16Config(const std::string& config, unsigned codePage) {
  if (IsUtf16Config(config)) return config;
  // ANSI text is decoded in the given code page and prefixed with the FF FE mark; text that
  // already has the mark is returned unchanged.
  return "\xFF\xFE" + ToUtf16Le(DecodeAnsi(config, codePage));
}
