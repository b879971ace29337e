/*
 * Keeps a small registry as text and answers each call from a fresh parse, so no keys stay in
 * memory between calls. A change runs read(), edits the map and hands the whole map to write();
 * when read() fails the change stops there, and a file that could not be understood is not
 * overwritten. The quoting helpers are inverses: what quoted() writes, unquote() turns back into
 * the same bytes. Nothing here locks the store between the read and the write, so changes have to
 * come one at a time.
 */
#include "platform/posix/registry_store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "platform/platform.h"
#include "platform/posix/xdg_folders.h"

namespace {

constexpr char separator = '\\';
// Far more than the few keys the program keeps.
constexpr uint64_t largestStore = 16u << 20;

// Control bytes become \xNN, so a line feed in the data turns into \x0A and cannot end the line
// that getline() later reads. Bytes from 0x80 up pass through unchanged, which keeps UTF-8 text
// legible.
std::string quoted(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c >= 0x20 && c != 0x7F) {
      text += static_cast<char>(c);
    } else {
      text += "\\x";
      text += digits[c >> 4];
      text += digits[c & 15];
    }
  }
  return text + '"';
}

// Returns -1 for anything but a hex digit; unquote() rejects the line on that.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text starting at `at`; moves `at` past its closing quote.
bool unquote(const std::string& line, size_t& at, std::string& out) {
  if (at >= line.size() || line[at] != '"') return false;
  out.clear();
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\')) {
      out += line[++at];
      continue;
    }
    // The escape needs three more characters after the backslash. For \x4E the digits give 4 * 16
    // + 14 = 78, and the skip of 3 plus the loop's own step lands behind the E.
    if (at + 3 >= line.size() || line[at + 1] != 'x') return false;
    int high = hexDigit(line[at + 2]), low = hexDigit(line[at + 3]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    at += 3;
  }
  return false;
}

const char* typeName(RegistryType type) {
  return type == RegistryType::binary ? "binary" : "string";
}

// Returns false for a line that is no value; `value` may then be partly filled and must not be
// used.
bool parseValue(const std::string& line, RegistryValue& value) {
  size_t at = 0;
  value = RegistryValue{};
  if (line.compare(0, 1, "@") == 0) {
    at = 1;
  } else if (!unquote(line, at, value.name) || value.name.empty()) {
    return false;
  }
  std::string rest = line.substr(at);
  // The search starts behind the name, so a colon inside a quoted name does no harm.
  size_t colon = rest.find(':');
  if (rest.empty() || rest[0] != '=' || colon == std::string::npos) return false;
  std::string type = rest.substr(1, colon - 1);
  if (type == "string")
    value.type = RegistryType::string;
  else if (type == "binary")
    value.type = RegistryType::binary;
  else
    return false;
  // For @=string:"nes_ext" `at` is 1 and the colon is at 7 in `rest`, so the data starts at 9, the
  // opening quote. Text after the closing quote makes the line invalid.
  size_t dataAt = at + colon + 1;
  std::string data;
  if (!unquote(line, dataAt, data) || dataAt != line.size()) return false;
  value.data.assign(data.begin(), data.end());
  return true;
}

std::string parentOf(const std::string& key) {
  auto last = key.find_last_of(separator);
  return last == std::string::npos ? std::string() : key.substr(0, last);
}

}  // namespace

// Key names are written between brackets without quoting, so brackets and control characters would
// break the line format. Empty parts are refused because createKey() walks up the name one
// separator at a time.
bool RegistryStore::validKeyName(const std::string& key) {
  if (key.empty() || key.front() == separator || key.back() == separator) return false;
  if (key.find("\\\\") != std::string::npos) return false;
  for (unsigned char c : key)
    if (c < 0x20 || c == 0x7F || c == '[' || c == ']') return false;
  return true;
}

bool RegistryStore::read(Keys& keys) const {
  keys.clear();
  const InputFile file(path_);
  if (!file) return file.missing();
  // An oversized file counts as a failure, not as an empty store, so the next change cannot
  // replace it.
  if (file.size() > largestStore) return false;
  std::string text(static_cast<size_t>(file.size()), '\0');
  if (std::fread(text.data(), 1, text.size(), file.get()) != text.size()) return false;

  std::istringstream lines(text);
  std::string line, current;
  bool inKey = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      // Values below an invalid key line are dropped until the next valid one, rather than added
      // to the key before it.
      inKey = validKeyName(current);
      if (inKey) keys[current];
      continue;
    }
    RegistryValue value;
    if (inKey && parseValue(line, value)) {
      auto& values = keys[current];
      // When a name appears twice under a key the later line wins and takes the last place.
      std::erase_if(values, [&](const RegistryValue& old) { return old.name == value.name; });
      values.push_back(value);
    }
  }
  return true;
}

// An empty store leaves no file (nor its folder, when nothing else is in it).
bool RegistryStore::write(const Keys& keys) const {
  const std::string folder = path_.substr(0, path_.find_last_of('/'));
  if (keys.empty()) {
    if (unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
    // rmdir() refuses a folder that still has entries; that is expected, so its result is ignored.
    rmdir(folder.c_str());
    return true;
  }
  std::ostringstream text;
  // This line is neither a key nor a value, so read() skips it.
  text << "; HKEY_CLASSES_ROOT as Orvandine keeps it\n";
  for (const auto& [key, values] : keys) {
    text << '[' << key << "]\n";
    for (const RegistryValue& value : values) {
      text << (value.name.empty() ? std::string("@") : quoted(value.name)) << '='
           << typeName(value.type) << ':'
           << quoted(std::string(value.data.begin(), value.data.end())) << '\n';
    }
  }
  std::string bytes = text.str();
  if (!makeFolders(folder, 0700)) return false;
  OutputFile file(path_);
  return file.isOpen() && file.write(bytes.data(), bytes.size()) && file.commit();
}

bool RegistryStore::createKey(const std::string& key) {
  Keys keys;
  if (!validKeyName(key) || !read(keys)) return false;
  if (keys.count(key)) return true;
  // Creates the parents too: for a\b\c it adds a\b\c, a\b and a. Indexing the map leaves the
  // values of parents that exist as they are.
  for (std::string name = key; !name.empty(); name = parentOf(name)) keys[name];
  return write(keys);
}

// The key must exist already; createKey() comes first. A value of the same name is replaced in its
// place, so firstValue() keeps returning the same entry.
bool RegistryStore::setValue(const std::string& key, const RegistryValue& value) {
  Keys keys;
  if (!read(keys)) return false;
  auto found = keys.find(key);
  if (found == keys.end()) return false;
  auto& values = found->second;
  auto same = std::find_if(values.begin(), values.end(),
                           [&](const RegistryValue& old) { return old.name == value.name; });
  if (same != values.end())
    *same = value;
  else
    values.push_back(value);
  return write(keys);
}

bool RegistryStore::firstValue(const std::string& key, RegistryValue& out) const {
  Keys keys;
  if (!read(keys)) return false;
  auto found = keys.find(key);
  if (found == keys.end() || found->second.empty()) return false;
  out = found->second.front();
  return true;
}

bool RegistryStore::deleteKey(const std::string& key) {
  Keys keys;
  if (!validKeyName(key) || !read(keys) || !keys.count(key)) return false;
  // The separator in the prefix limits this to real subkeys: deleting .nes takes .nes\shell along
  // but leaves .nes2.
  std::erase_if(keys, [&](const auto& entry) {
    return entry.first == key || entry.first.starts_with(key + separator);
  });
  return write(keys);
}
