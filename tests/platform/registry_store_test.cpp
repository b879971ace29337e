// The registry store: keys and values written as text and read back, key
// creation and deletion, and files that do not read.
#include "platform/posix/registry_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/fifo.h"

namespace fs = std::filesystem;

namespace {

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvandine-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  // Each call builds a new store on the same path, so what a test reads back has come through the
  // file. The orvandine folder is not made in advance; the first createKey() has to create it.
  RegistryStore store() const { return RegistryStore(folder + "/orvandine/registry.txt"); }
  std::vector<std::string> keyNames() const {
    RegistryStore::Keys keys;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_TRUE(store().read(keys));
    std::vector<std::string> names;
    for (const auto& [name, values] : keys) names.push_back(name);
    return names;
  }
  std::string folder;
};

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST_F(RegistryStoreTest, AwkwardNamesAndDataComeBackAsWritten) {
  // The backslash separates a parent from its child, so this one name makes two keys: "name with
  // spaces" and the one below it.
  const std::string key = "name with spaces\\and \"quotes\" = : @";
  // The file writes the empty name as a bare @, so a value really named "@" must stay distinct
  // from it. The data holds quotes, backslashes and line breaks, which would end a string or a
  // line if written raw.
  const std::vector<RegistryValue> values = {
      {"", RegistryType::string, bytes("plain text")},
      {"quote\" back\\slash=colon:", RegistryType::string, bytes("line\nbreak\r\"q\"\\")},
      {"@", RegistryType::binary, {0, 1, 0x7F, 0x80, 0xFF, '"', '\\', '\n'}},
      {"empty", RegistryType::string, {}},
  };
  ASSERT_TRUE(store().createKey(key));
  for (const RegistryValue& value : values) ASSERT_TRUE(store().setValue(key, value));

  RegistryStore::Keys keys;
  ASSERT_TRUE(store().read(keys));
  EXPECT_EQ(keys.at(key), values);
  RegistryValue first;
  ASSERT_TRUE(store().firstValue(key, first));
  EXPECT_EQ(first, values[0]);
  // One line per key and per value, after the heading: data never breaks a line.
  std::ifstream file(folder + "/orvandine/registry.txt");
  int lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  // One heading, two keys and four values make seven lines.
  EXPECT_EQ(lines, 1 + 2 + 4);
}

TEST_F(RegistryStoreTest, KeysAreMadeWithTheirParentsAndDeletedWithWhatIsUnder) {
  ASSERT_TRUE(store().createKey("a\\b\\c"));
  ASSERT_TRUE(store().createKey("ab"));
  ASSERT_TRUE(store().createKey("a\\b"));  // exists: opened, nothing changes
  EXPECT_EQ(keyNames(), (std::vector<std::string>{"a", "a\\b", "a\\b\\c", "ab"}));
  // "ab" begins with the same letter but is no child of "a"; only names that go on with a
  // backslash belong under it.
  EXPECT_TRUE(store().deleteKey("a"));
  EXPECT_EQ(keyNames(), std::vector<std::string>{"ab"});
  EXPECT_FALSE(store().deleteKey("a"));
}

TEST_F(RegistryStoreTest, ValuesNeedTheirKeyAndKeepTheirPlace) {
  EXPECT_FALSE(store().setValue("missing", {"", RegistryType::string, bytes("x")}));
  ASSERT_TRUE(store().createKey("k"));
  ASSERT_TRUE(store().setValue("k", {"first", RegistryType::string, bytes("1")}));
  ASSERT_TRUE(store().setValue("k", {"second", RegistryType::string, bytes("2")}));
  // Setting an existing name replaces its type and data in place. Were it removed and appended,
  // "second" would come first.
  ASSERT_TRUE(store().setValue("k", {"first", RegistryType::binary, {9}}));
  RegistryValue first;
  ASSERT_TRUE(store().firstValue("k", first));
  EXPECT_EQ(first, (RegistryValue{"first", RegistryType::binary, {9}}));
  ASSERT_TRUE(store().createKey("empty"));
  // A key without values and a key that does not exist give the same answer.
  EXPECT_FALSE(store().firstValue("empty", first));
  EXPECT_FALSE(store().firstValue("missing", first));
}

TEST_F(RegistryStoreTest, NamesThatAreNoKeysAreRefused) {
  // The first four names have an empty part: the whole name, or one before, after or between
  // backslashes. A line break or brackets would clash with the file's [key] lines.
  for (const char* name : {"", "\\a", "a\\", "a\\\\b", "a\nb", "[a]"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(store().createKey(name));
    EXPECT_FALSE(store().deleteKey(name));
  }
  EXPECT_FALSE(fs::exists(folder + "/orvandine/registry.txt"));
}

TEST_F(RegistryStoreTest, LinesThatDoNotReadAreSkipped) {
  fs::create_directories(folder + "/orvandine");
  // The bad escape and the orphan both use the default name, so accepting either under "good"
  // would overwrite "kept". The empty [] must therefore end the key before it, although it opens
  // none.
  std::ofstream(folder + "/orvandine/registry.txt")
      << "garbage before any key\n[good]\n@=string:\"kept\"\n\"x\"=weird:\"1\"\n"
         "\"y\"=string:\"unterminated\n@=string:\"bad \\xZZ\"\n[]\n@=string:\"orphan\"\n";
  RegistryStore::Keys keys;
  // Skipped lines do not make the read fail; what is readable still counts.
  ASSERT_TRUE(store().read(keys));
  EXPECT_EQ(keys, (RegistryStore::Keys{{"good", {{"", RegistryType::string, bytes("kept")}}}}));
}

TEST_F(RegistryStoreTest, AStoreThatCannotBeWrittenFails) {
  std::ofstream(folder + "/orvandine") << "a file where the folder belongs";
  EXPECT_FALSE(store().createKey("k"));
  fs::remove(folder + "/orvandine");
  // The path exists but is no regular file, so reading fails as well as writing.
  fs::create_directories(folder + "/orvandine/registry.txt");  // a folder in the file's place
  EXPECT_FALSE(store().createKey("k"));
  RegistryStore::Keys keys;
  EXPECT_FALSE(store().read(keys));
}

// Reading a pipe would wait for a program that writes it, perhaps for ever.
TEST_F(RegistryStoreTest, APipeInTheFilesPlaceIsRefusedWithoutWaiting) {
  fs::create_directories(folder + "/orvandine");
  const Fifo pipe(folder + "/orvandine/registry.txt");
  ASSERT_TRUE(pipe.made());
  RegistryStore::Keys keys;
  EXPECT_FALSE(store().read(keys));
  EXPECT_FALSE(store().createKey("k"));
  // Taken after both calls, so it covers any reading that createKey() does before it writes.
  EXPECT_EQ(pipe.readersReleased(), 0);
}

}  // namespace
