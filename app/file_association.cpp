#include "app/file_association.h"

#include <vector>

#include "platform/platform.h"

namespace {

constexpr const char* caption = "File Association";

void tell(const std::string& text) { platform().messageBox(0, text, caption, BoxKind::ok); }

// String values are stored without a terminating zero.
RegistryValue stringValue(const std::string& text) {
  return RegistryValue{"", RegistryType::string, std::vector<uint8_t>(text.begin(), text.end())};
}

struct ValueStep {
  RegistryValue value;
  const char* failure;
};

// Creates the key (a failure shows its message and the values are still
// tried), then sets its values; false after the first value that failed.
bool writeKey(const std::string& key, const char* createFailure,
              const std::vector<ValueStep>& values) {
  if (!platform().createRegistryKey(key)) tell(createFailure);
  for (const ValueStep& step : values) {
    if (!platform().setRegistryValue(key, step.value)) {
      tell(step.failure);
      return false;
    }
  }
  return true;
}

// The identifier the extension's first value names, when it names one key of
// the root: a value that is empty or reaches into other keys names none.
std::string identifierOf(const RegistryValue& value) {
  std::string text(value.data.begin(), value.data.end());
  text = text.substr(0, text.find('\0'));
  bool oneKey =
      value.type == RegistryType::string && !text.empty() && text.find('\\') == std::string::npos;
  return oneKey ? text : std::string();
}

void removeAssociationKeys(const std::string& extension) {
  RegistryValue first;
  if (platform().firstRegistryValue(extension, first))
    if (std::string identifier = identifierOf(first); !identifier.empty())
      platform().deleteRegistryKey(identifier);
  platform().deleteRegistryKey(extension);
}

bool writeAssociationKeys(const std::string& extension, const std::string& executable,
                          const std::string& identifier, const std::string& description,
                          const std::string& iconFile) {
  const RegistryValue editFlags{"EditFlags", RegistryType::binary, {0, 0, 0, 0}};
  const RegistryValue emptyString{"", RegistryType::string, {0, 0, 0, 0}};
  return writeKey(extension, "Error RegCreateKey (Extension)",
                  {{stringValue(identifier), "Error Setting String Value to identifier"}}) &&
         writeKey(identifier, "Error RegCreateKey (Identifier)",
                  {{stringValue(description), "Error Setting Description"},
                   {editFlags, "Error Setting EditFlags"}}) &&
         writeKey(identifier + "\\DefaultIcon", "Error RegCreateKey Icon folder",
                  {{stringValue(iconFile + ",0"), "Error Setting Icon Path"}}) &&
         writeKey(identifier + "\\shell", "Error RegCreateKey (shell)",
                  {{emptyString, "Error Setting EditFlags"}}) &&
         writeKey(identifier + "\\shell\\open", "Error RegCreateKey (open)", {}) &&
         writeKey(
             identifier + "\\shell\\open\\command", "Error RegCreateKey (command)",
             {{stringValue("\"" + executable + "\" \"%1\""), "Error RegCreateKey (command2)"}});
}

// The desktop names file types by media type.
std::string mediaTypeOf(const std::string& extension) {
  return extension == ".nes" ? "application/x-nes-rom" : "application/x-" + extension.substr(1);
}

}  // namespace

// The desktop records go first: when they cannot be written the keys stay as
// they were. When the keys then fail, the desktop records go again, so the
// desktop never offers an association the keys do not complete.
void associate(const std::string& extension, const std::string& executable,
               const std::string& identifier, const std::string& description,
               const std::string& iconFile) {
  const FileTypeAssociation desktop{extension, mediaTypeOf(extension), description, executable};
  if (std::string problem = platform().mirrorFileAssociation(desktop); !problem.empty()) {
    tell(problem);
    return;
  }
  removeAssociationKeys(extension);
  if (!writeAssociationKeys(extension, executable, identifier, description, iconFile))
    platform().removeFileAssociationMirror();
}

void unassociate(const std::string& extension) {
  removeAssociationKeys(extension);
  platform().removeFileAssociationMirror();
}

void associateNesFiles() {
  const std::string executable = platform().executablePath();
  associate(".nes", executable, "nes_ext", "nes image", executable);
}

void removeNesAssociations() { unassociate(".nes"); }
