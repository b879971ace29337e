// Associating .nes files from the Options window: the registry keys, the
// desktop's records, and what removing them leaves behind.
#include "app/file_association.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/options_dialog.h"
#include "platform/command_ids.h"
#include "platform/posix/registry_store.h"
#include "tests/support/machine_fixture.h"

namespace fs = std::filesystem;

namespace {

using optionsDialog::associateButton;
constexpr int removeButton = optionsDialog::removeAssociationsButton;

// Sets an environment variable for the test's time and puts the old value back.
class ScopedVariable {
 public:
  // Keeps the pointer to the name, so the name must outlive the object, as a literal does. The old
  // value is copied before setenv, which may invalidate what getenv returned.
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, hadValue_ = true;
    setenv(name, value.c_str(), 1);
  }
  // hadValue_ tells a variable that was set but empty from one that was not set; the latter is
  // removed again.
  ~ScopedVariable() { hadValue_ ? setenv(name_, old_.c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::string old_;
  bool hadValue_ = false;
};

std::vector<uint8_t> bytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A string value without a closing zero. An empty name stands for the key's default value.
RegistryValue text(const char* name, const std::string& data) {
  return RegistryValue{name, RegistryType::string, bytesOf(data)};
}

// Every file and folder under a folder, with the files' contents.
std::map<std::string, std::string> tree(const std::string& root) {
  // Sorted by relative path, so two snapshots compare equal whatever order the folder is read in.
  // The root must exist, or the iterator throws.
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_directory()) {
      // Folders get an entry of their own, so an empty one left behind shows up as a difference.
      entries[name] = "(folder)";
    } else {
      auto bytes = readFileBytes(entry.path().string());
      entries[name] = std::string(bytes.begin(), bytes.end());
    }
  }
  return entries;
}

// Runs the Options window with the configuration and data folders redirected into the test's own
// folder, so that the user's real associations are not touched. The variables are set before
// startUp and put back before the base class tears down.
class FileAssociationTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    configHome = folder + "/config";
    dataHome = folder + "/data";
    fs::create_directories(configHome);
    fs::create_directories(dataHome + "/applications");
    // A file that has nothing to do with the association; the snapshots show that it survives.
    writeFileBytes(dataHome + "/notes.txt", bytesOf("the user's own file"));
    config = std::make_unique<ScopedVariable>("XDG_CONFIG_HOME", configHome);
    data = std::make_unique<ScopedVariable>("XDG_DATA_HOME", dataHome);
    ASSERT_EQ(startUp(), 0);
    runCommand(cmdPreferences);
    // The window appears only once the pending work has run.
    host.pumpPending();
    window = host.dialogByNumber(124);
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    config.reset();
    data.reset();
    MachineTest::TearDown();
  }
  std::string storePath() const { return configHome + "/orvandine/registry.txt"; }
  RegistryStore::Keys storedKeys() const {
    RegistryStore::Keys keys;
    // Read from the file through a store of its own, so the checks see what was written to disk
    // and not what the host remembers.
    EXPECT_TRUE(RegistryStore(storePath()).read(keys));
    return keys;
  }
  std::string executable() const { return folder + "/orvandine"; }
  // The extension's default value names the key nes_ext, which carries the description, the icon
  // and the open command. The keys are compared whole, so details count: the value of shell is a
  // string of four zero bytes, and open is there without values.
  RegistryStore::Keys associationKeys() const {
    return {
        {".nes", {text("", "nes_ext")}},
        {"nes_ext",
         {text("", "nes image"), RegistryValue{"EditFlags", RegistryType::binary, {0, 0, 0, 0}}}},
        {"nes_ext\\DefaultIcon", {text("", executable() + ",0")}},
        {"nes_ext\\shell", {RegistryValue{"", RegistryType::string, {0, 0, 0, 0}}}},
        {"nes_ext\\shell\\open", {}},
        {"nes_ext\\shell\\open\\command", {text("", "\"" + executable() + "\" \"%1\"")}},
    };
  }

  std::string configHome, dataHome;
  std::unique_ptr<ScopedVariable> config, data;
  HeadlessDialog* window = nullptr;
};

TEST_F(FileAssociationTest, AssociateWritesExactlyTheKeysOfTheAssociation) {
  window->click(associateButton);
  EXPECT_EQ(storedKeys(), associationKeys());
  window->click(associateButton);
  EXPECT_EQ(storedKeys(), associationKeys()) << "associating twice leaves one set of keys";
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(FileAssociationTest, TheDesktopOpensNesFilesWithTheProgram) {
  window->click(associateButton);
  auto entry = readFileBytes(dataHome + "/applications/orvandine.desktop");
  std::string desktop(entry.begin(), entry.end());
  // The line breaks on both sides make sure that the whole line matches; %f is where the desktop
  // puts the file's path.
  EXPECT_NE(desktop.find("\nExec=" + executable() + " %f\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nMimeType=application/x-nes-rom;\n"), std::string::npos) << desktop;
  auto package = readFileBytes(dataHome + "/mime/packages/orvandine.xml");
  std::string types(package.begin(), package.end());
  // The type must be the same text as in the desktop entry, for it links the *.nes pattern to the
  // program.
  EXPECT_NE(types.find("<mime-type type=\"application/x-nes-rom\">"), std::string::npos);
  EXPECT_NE(types.find("<glob pattern=\"*.nes\"/>"), std::string::npos);
}

TEST_F(FileAssociationTest, RemovingLeavesTheDataAndConfigurationFoldersAsTheyWere) {
  const auto before = tree(dataHome);
  window->click(associateButton);
  // Without this the comparison after removing would also pass if associating had written nothing.
  EXPECT_NE(tree(dataHome), before);
  window->click(removeButton);
  EXPECT_EQ(tree(dataHome), before);
  // The store's file and the folder made for it are gone too, not merely emptied.
  EXPECT_TRUE(tree(configHome).empty());
  window->click(removeButton);  // nothing left to remove: nothing happens
  EXPECT_EQ(tree(dataHome), before);
  EXPECT_TRUE(tree(configHome).empty());
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(FileAssociationTest, RemovingTakesOnlyTheKeyTheExtensionNames) {
  struct Case {
    const char* points;
    std::vector<std::string> left;
  };
  // What the default value of .nes points to, and the keys left after removing. For nes_ext its
  // subkeys go along, but nes_ext2 stays although its name begins the same. A path to an inner key
  // or an empty value removes .nes alone. The lists are in byte order, where '2' comes before the
  // backslash.
  const Case cases[] = {
      {"nes_ext", {"nes_ext2", "other", "other\\inner"}},
      {"other\\inner", {"nes_ext", "nes_ext2", "nes_ext\\shell", "other", "other\\inner"}},
      {"", {"nes_ext", "nes_ext2", "nes_ext\\shell", "other", "other\\inner"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    // Creating an inner key creates its parent as well, which is why nes_ext and other appear in
    // the lists without being created here.
    for (const char* key : {".nes", "nes_ext\\shell", "nes_ext2", "other\\inner"})
      ASSERT_TRUE(host.createRegistryKey(key));
    ASSERT_TRUE(host.setRegistryValue(".nes", text("", c.points)));
    window->click(removeButton);
    std::vector<std::string> left;
    for (const auto& [key, values] : storedKeys()) left.push_back(key);
    EXPECT_EQ(left, c.left);
    // Clears the leftovers, so the next case starts from the same keys.
    for (const char* key : {"nes_ext", "nes_ext2", "other"}) host.deleteRegistryKey(key);
  }
}

TEST_F(FileAssociationTest, AnUnwritableDataFolderLeavesTheStoreAsItWas) {
  window->click(associateButton);
  const auto store = readFileBytes(storePath());
  writeFileBytes(folder + "/plain-file", bytesOf("x"));
  // The path leads through a plain file, so creating the folder fails even for a user whom
  // permissions would not stop. The object ends with the test body, before TearDown puts back the
  // outer value.
  ScopedVariable unwritable("XDG_DATA_HOME", folder + "/plain-file/share");
  window->click(associateButton);
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].caption, "File Association");
  EXPECT_EQ(host.boxes()[0].owner, 0u);
  EXPECT_EQ(host.boxes()[0].text, "Could not create the folder " + folder +
                                      "/plain-file/share/applications: Not a directory");
  // The keys of the first association are neither removed nor rewritten when the desktop's part
  // fails.
  EXPECT_EQ(readFileBytes(storePath()), store);
}

TEST_F(FileAssociationTest, ADesktopEntryOfSomeoneElseStaysAndStopsTheAssociation) {
  const std::string theirs = dataHome + "/applications/orvandine.desktop";
  // An entry under the program's file name, but with content that the program did not write.
  writeFileBytes(theirs, bytesOf("[Desktop Entry]\nName=Mine\n"));
  const auto before = tree(dataHome);
  window->click(associateButton);
  ASSERT_EQ(host.boxes().size(), 1u);
  EXPECT_EQ(host.boxes()[0].text, theirs + " was not written by Orvandine; it is left as it is.");
  // The association stops as a whole: no registry keys remain without their desktop records.
  EXPECT_TRUE(storedKeys().empty());
  // Removing must respect the foreign entry just as associating does.
  window->click(removeButton);
  EXPECT_EQ(tree(dataHome), before);
}

TEST_F(FileAssociationTest, AFailingStoreShowsItsMessagesAndTakesBackTheDesktopRecords) {
  // With a folder at this path the store can neither read nor replace its file, so writing the
  // keys fails.
  fs::create_directories(storePath());  // a folder where the store's file belongs
  const auto before = tree(dataHome);
  window->click(associateButton);
  // Both messages are expected, in this order: the failure to create a key does not end the
  // attempt at once.
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Error RegCreateKey (Extension)",
                                                  "Error Setting String Value to identifier"}));
  for (const RecordedBox& box : host.boxes()) {
    EXPECT_EQ(box.caption, "File Association");
    EXPECT_EQ(box.owner, 0u);
  }
  // The desktop records must not outlast the failed keys, or the desktop would open files for an
  // association that the store does not hold.
  EXPECT_EQ(tree(dataHome), before);
}

}  // namespace
