/*
 * Keeps each registry view as a tree of nodes, whose subkeys and values match by name without
 * regard to ASCII case. Tests fill the trees through AddKey, SetValue, SetText and AddHost, which
 * make missing keys on the way. The code under test opens a path to get a numbered handle mapped
 * to its node, then queries, enumerates and closes through that handle. Each open is logged with
 * its view, and the deny-write switch refuses any open that asks for a changing right.
 */
#include "tests/fakes/fake_registry.h"

#include <algorithm>

namespace {

// DELETE, WRITE_DAC, WRITE_OWNER, KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK.
constexpr uint32_t kWriteRights = 0x10000 | 0x40000 | 0x80000 | 0x0002 | 0x0004 | 0x0020;

// Without a view flag a process sees the view of its own build.
int ViewIndex(uint32_t access) {
  // The 32-bit flag is tested first, so an access carrying both flags goes to the 32-bit view.
  if (access & kKeyWow64_32Key) return 1;
  if (access & kKeyWow64_64Key) return 0;
  return sizeof(void*) == 8 ? 0 : 1;
}

}  // namespace

// Registry names compare without regard to letter case.
struct FakeRegistry::Node {
  Text name;
  std::vector<std::unique_ptr<Node>> subkeys;  // in the order they were made
  struct Value {
    Text name;
    uint32_t type;
    std::vector<uint8_t> data;
  };
  std::vector<Value> values;

  // Finds a subkey by name. With create set, a missing one is appended after its siblings, so
  // enumeration order is creation order.
  Node* Child(TextView childName, bool create) {
    for (auto& child : subkeys) {
      if (SameIgnoringAsciiCase(child->name, childName)) return child.get();
    }
    if (!create) return nullptr;
    subkeys.push_back(std::make_unique<Node>());
    subkeys.back()->name = Text(childName);
    return subkeys.back().get();
  }
};

FakeRegistry::FakeRegistry() {
  views_[0] = std::make_unique<Node>();
  views_[1] = std::make_unique<Node>();
}

FakeRegistry::~FakeRegistry() = default;

// Walks the path one backslash-separated part at a time. Empty parts from a leading, trailing or
// doubled backslash are skipped, so an empty path gives the view's root. Without create, the first
// missing part makes the result nullptr.
FakeRegistry::Node* FakeRegistry::Find(uint32_t view, const Text& path, bool create) {
  Node* node = views_[ViewIndex(view)].get();
  size_t start = 0;
  while (node && start <= path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == Text::npos) end = path.size();
    if (end > start) node = node->Child(TextView(path).substr(start, end - start), create);
    start = end + 1;
  }
  return node;
}

FakeRegistry::Node* FakeRegistry::Opened(RegKey key) const {
  auto it = open_.find(key);
  return it == open_.end() ? nullptr : it->second;
}

void FakeRegistry::AddKey(uint32_t view, const Text& path) { Find(view, path, true); }

void FakeRegistry::AddHost(uint32_t view, const Text& subkey, const Text& configDir) {
  SetText(view, u"SOFTWARE\\Corel\\CorelDRAW\\" + subkey, u"ConfigDir", configDir);
}

void FakeRegistry::SetValue(uint32_t view, const Text& path, const Text& name, uint32_t type,
                              std::vector<uint8_t> data) {
  Node* node = Find(view, path, true);
  // A value of the same name in any letter case is replaced in type and data, and it keeps the
  // spelling it was first stored with.
  for (auto& value : node->values) {
    if (SameIgnoringAsciiCase(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  node->values.push_back({name, type, std::move(data)});
}

void FakeRegistry::SetText(uint32_t view, const Text& path, const Text& name, const Text& text, uint32_t type) {
  const std::string bytes = ToUtf16Le(text + u'\0');
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  SetValue(view, path, name, type, std::move(data));
}

bool FakeRegistry::OpenKey(const Text& path, uint32_t access, RegKey* key) {
  opened.push_back((ViewIndex(access) == 0 ? u"64:" : u"32:") + path);
  // The path is logged before any refusal, so denied and missing keys still appear in opened.
  if (denyWrite_ && (access & kWriteRights)) return false;
  Node* node = Find(access, path, false);
  if (!node) return false;
  *key = nextKey_++;
  open_[*key] = node;
  return true;
}

bool FakeRegistry::QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) {
  Node* node = Opened(key);
  if (!node) return false;
  *subkeys = static_cast<uint32_t>(node->subkeys.size());
  *maxSubkeyLength = 0;
  // The longest subkey name in characters, with no NUL counted.
  for (auto& child : node->subkeys) *maxSubkeyLength = std::max<uint32_t>(*maxSubkeyLength, child->name.size());
  return true;
}

bool FakeRegistry::EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) {
  Node* node = Opened(key);
  if (!node || index >= node->subkeys.size()) return false;
  // Like RegEnumKeyExW, the buffer must hold the name and its NUL.
  const Text& found = node->subkeys[index]->name;
  if (found.size() + 1 > bufferChars) return false;
  *name = found;
  return true;
}

bool FakeRegistry::QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                                uint32_t* size) {
  Node* node = Opened(key);
  if (!node) return false;
  for (auto& value : node->values) {
    if (!SameIgnoringAsciiCase(value.name, name)) continue;
    const uint32_t stored = static_cast<uint32_t>(value.data.size());
    *type = value.type;
    // With no data vector, only the type and size are reported. With one, a size below the stored
    // length fails and leaves size unchanged.
    if (data) {
      if (*size < stored) return false;
      data->assign(value.data.begin(), value.data.end());
    }
    *size = stored;
    return true;
  }
  return false;
}

void FakeRegistry::CloseKey(RegKey key) { open_.erase(key); }
