// The registry keys of HKEY_CLASSES_ROOT that the program writes, kept in a
// text file. Every change reads the file, changes it and replaces it whole, so
// a failed write leaves the previous store.
//
// The file holds one line per key, "[name]", followed by one line per value:
//   @=string:"nes_ext"                       the key's unnamed value
//   "EditFlags"=binary:"\x00\x00\x00\x00"    a named value
// Names and data are quoted: '"' and '\' carry a backslash before them, control
// bytes are written as \xNN. Lines that do not read as either form are
// ignored.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

class RegistryStore {
 public:
  using Keys = std::map<std::string, std::vector<RegistryValue>>;

  explicit RegistryStore(std::string path) : path_(std::move(path)) {}

  bool createKey(const std::string& key);
  bool setValue(const std::string& key, const RegistryValue& value);
  bool firstValue(const std::string& key, RegistryValue& out) const;
  bool deleteKey(const std::string& key);

  // Every key (by name) and its values (in the order they were first set). A
  // missing file is an empty store; false when the file exists but cannot be read.
  bool read(Keys& keys) const;

  static bool validKeyName(const std::string& key);

 private:
  bool write(const Keys& keys) const;
  std::string path_;
};
