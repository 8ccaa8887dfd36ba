// A registry held in memory, with the two views that 64-bit Windows keeps,
// that tests fill; it notes every key opened.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/registry.h"

class FakeRegistry : public Registry {
 public:
  FakeRegistry();
  ~FakeRegistry() override;

  // Paths are below HKEY_LOCAL_MACHINE; view is kKeyWow64_64Key or kKeyWow64_32Key.
  // Missing parent keys are made; a new subkey is listed after its siblings.
  void AddKey(uint32_t view, const Text& path);
  void SetValue(uint32_t view, const Text& path, const Text& name, uint32_t type, std::vector<uint8_t> data);
  // A text value as Windows stores it: UTF-16LE with its terminating NUL.
  void SetText(uint32_t view, const Text& path, const Text& name, const Text& text, uint32_t type = kRegSz);
  // Like HKEY_LOCAL_MACHINE for a process without administrator rights: an open
  // that asks for any right to change the key is denied.
  void DenyWriteAccess(bool deny) { denyWrite_ = deny; }
  // A host: a subkey of SOFTWARE\Corel\CorelDRAW in the view, with a "ConfigDir" text.
  void AddHost(uint32_t view, const Text& subkey, const Text& configDir);
  // Keys opened and not yet closed.
  size_t OpenKeys() const { return open_.size(); }
  // Every path opened, "64:" or "32:" in front.
  std::vector<Text> opened;

  bool OpenKey(const Text& path, uint32_t access, RegKey* key) override;
  bool QueryInfoKey(RegKey key, uint32_t* subkeys, uint32_t* maxSubkeyLength) override;
  bool EnumKey(RegKey key, uint32_t index, uint32_t bufferChars, Text* name) override;
  bool QueryValue(RegKey key, const Text& name, uint32_t* type, std::vector<uint8_t>* data,
                  uint32_t* size) override;
  void CloseKey(RegKey key) override;

 private:
  struct Node;

  Node* Find(uint32_t view, const Text& path, bool create);
  Node* Opened(RegKey key) const;

  std::unique_ptr<Node> views_[2];
  std::map<RegKey, Node*> open_;
  RegKey nextKey_ = 1;
  bool denyWrite_ = false;
};
