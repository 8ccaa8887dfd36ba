/*
 * Keeps a registry as two trees in memory, one for the 32-bit view and one for the 64-bit view.
 * Callers first fill a view by path, creating keys on the way, then read it as Windows code does.
 * Opening a key by path yields a number that maps to its node in open_, and the info, enumeration
 * and value queries go through that number until it is closed. Key and value names match without
 * regard to ASCII letter case.
 */
#include "platform/portable/memory_registry.h"

#include <algorithm>

namespace {

// Registry names compare without regard to letter case.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// Only a to z fold, so letters outside ASCII must match exactly.
bool SameName(TextView a, TextView b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Fold(x) == Fold(y);
         });
}

// DELETE, WRITE_DAC, WRITE_OWNER, KEY_SET_VALUE, KEY_CREATE_SUB_KEY, KEY_CREATE_LINK.
constexpr uint32_t kWriteRights = 0x10000 | 0x40000 | 0x80000 | 0x0002 | 0x0004 | 0x0020;

// Without a view flag a process sees the view of its own build.
int ViewIndex(uint32_t access) {
  // The 32-bit flag is checked first, so a mask with both flags reads the 32-bit view; index 0 is
  // the 64-bit tree.
  if (access & kKeyWow64_32Key) return 1;
  if (access & kKeyWow64_64Key) return 0;
  return sizeof(void*) == 8 ? 0 : 1;
}

}  // namespace

struct MemoryRegistry::Node {
  Text name;
  std::vector<std::unique_ptr<Node>> subkeys;  // in the order they were made
  struct Value {
    Text name;
    uint32_t type;
    std::vector<uint8_t> data;
  };
  std::vector<Value> values;

  // A linear search; new children go to the end, so EnumKey indices follow creation order.
  Node* Child(TextView childName, bool create) {
    for (auto& child : subkeys) {
      if (SameName(child->name, childName)) return child.get();
    }
    if (!create) return nullptr;
    subkeys.push_back(std::make_unique<Node>());
    subkeys.back()->name = Text(childName);
    return subkeys.back().get();
  }
};

MemoryRegistry::MemoryRegistry() {
  views_[0] = std::make_unique<Node>();
  views_[1] = std::make_unique<Node>();
}

MemoryRegistry::~MemoryRegistry() = default;

// The view argument is an access mask read only for its view flags. Empty parts, from a leading,
// doubled or trailing backslash, are skipped, so "" and "\" both give the view's root.
MemoryRegistry::Node* MemoryRegistry::Find(uint32_t view, const Text& path, bool create) {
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

MemoryRegistry::Node* MemoryRegistry::Opened(RegKey key) const {
  auto it = open_.find(key);
  return it == open_.end() ? nullptr : it->second;
}

void MemoryRegistry::AddKey(uint32_t view, const Text& path) { Find(view, path, true); }

void MemoryRegistry::SetValue(uint32_t view, const Text& path, const Text& name, uint32_t type,
                              std::vector<uint8_t> data) {
  Node* node = Find(view, path, true);
  for (auto& value : node->values) {
    if (SameName(value.name, name)) {
      value.type = type;
      value.data = std::move(data);
      return;
    }
  }
  // A value matched by name keeps the spelling it was first given; only its type and data change.
  node->values.push_back({name, type, std::move(data)});
}

void MemoryRegistry::SetText(uint32_t view, const Text& path, const Text& name, const Text& text, uint32_t type) {
  std::vector<uint8_t> data;
  // Each UTF-16 unit goes low byte first, then a two-byte terminator follows: "ab" becomes 61 00
  // 62 00 00 00.
  for (char16_t unit : text) {
    data.push_back(static_cast<uint8_t>(unit & 0xFF));
    data.push_back(static_cast<uint8_t>(unit >> 8));
  }
  data.push_back(0);
  data.push_back(0);
  SetValue(view, path, name, type, std::move(data));
}

bool MemoryRegistry::OpenKey(const Text& path, uint32_t access, RegKey* key) {
  // Write rights are refused before the path is looked up, so a denied open and a missing key both
  // give false.
  if (denyWrite_ && (access & kWriteRights)) return false;
  Node* node = Find(access, path, false);
  if (!node) return false;
  *key = nextKey_++;
  open_[*key] = node;
  return true;
}

bool MemoryRegistry::QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) {
  Node* node = Opened(key);
  if (!node) return false;
  *subkeys = static_cast<uint32_t>(node->subkeys.size());
  *maxSubkeyLength = 0;
  for (auto& child : node->subkeys) *maxSubkeyLength = std::max<uint32_t>(*maxSubkeyLength, child->name.size());
  return true;
}

bool MemoryRegistry::EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) {
  Node* node = Opened(key);
  if (!node || index >= node->subkeys.size()) return false;
  // Like RegEnumKeyExW, the buffer must hold the name and its NUL.
  const Text& found = node->subkeys[index]->name;
  // A five-unit name needs bufferChars of at least 6.
  if (found.size() + 1 > bufferChars) return false;
  *name = found;
  return true;
}

bool MemoryRegistry::QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                                uint32_t* size) {
  Node* node = Opened(key);
  if (!node) return false;
  for (auto& value : node->values) {
    if (!SameName(value.name, name)) continue;
    const uint32_t stored = static_cast<uint32_t>(value.data.size());
    *type = value.type;
    if (data) {
      // With data asked for, *size is the capacity on entry and stays unchanged when too small;
      // with data null the call only reports the stored size, so a caller can ask for the size
      // first.
      if (*size < stored) return false;
      data->assign(value.data.begin(), value.data.end());
    }
    *size = stored;
    return true;
  }
  return false;
}

void MemoryRegistry::CloseKey(RegKey key) { open_.erase(key); }
