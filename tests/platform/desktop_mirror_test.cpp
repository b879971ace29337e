// The desktop's records of the association: the Exec line of the desktop
// entry, refused associations, and what removing leaves of earlier files.
#include "platform/posix/desktop_mirror.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/fifo.h"

namespace fs = std::filesystem;

namespace {

// A file that is missing or does not open gives an empty string, not an error. After the removal
// test, a file of another program that was wrongly deleted therefore shows as a difference from
// its saved text.
std::string contents(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class DesktopMirrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
    char pattern[] = "/tmp/orvandine-mirror-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    // Only the data folder is made here. The config folder stays absent, so its existence later
    // shows that something wrote a record.
    fs::create_directories(folder + "/data");
  }
  void TearDown() override { fs::remove_all(folder); }
  // Each call builds a new object, so nothing held in a member reaches remove() from an earlier
  // add(); what connects the two calls is on disk.
  DesktopMirror mirror() const {
    return DesktopMirror(folder + "/data", folder + "/config/orvandine/desktop-association.txt");
  }
  FileTypeAssociation nes(const std::string& executable = "/opt/orvandine/orvandine") const {
    return FileTypeAssociation{".nes", "application/x-nes-rom", "nes image", executable};
  }
  std::string folder;
};

// Two layers of escaping add up. Quoting puts one backslash before a dollar sign, backquote,
// double quote or backslash, and the entry's own string escaping then doubles each backslash. So $
// ends up behind two backslashes, and a single backslash in the path becomes four. A percent sign
// is doubled without needing quotes, while a space or an apostrophe needs quotes but no backslash.
TEST(DesktopEntry, ExecNamesTheProgramQuotedWhereItMustBeAndEscaped) {
  struct Case {
    const char* path;
    const char* exec;  // as the desktop entry holds it
  };
  const Case cases[] = {
      {"/usr/bin/orvandine", "/usr/bin/orvandine"},
      {"/opt/my games/orvandine", R"("/opt/my games/orvandine")"},
      {"/a/$HOME/`x`/orvandine", R"("/a/\\$HOME/\\`x\\`/orvandine")"},
      {"/a/b\"c/orvandine", R"("/a/b\\"c/orvandine")"},
      {"/a/b\\c/orvandine", R"("/a/b\\\\c/orvandine")"},
      {"/a/100%/orvandine", "/a/100%%/orvandine"},
      {"/a/it's (U)/orvandine", R"("/a/it's (U)/orvandine")"},
  };
  for (const Case& c : cases) EXPECT_EQ(DesktopMirror::execArgument(c.path), c.exec) << c.path;
}

TEST_F(DesktopMirrorTest, AssociationsThatCannotBeWrittenSafelyAreRefused) {
  // Each row spoils one field and keeps the others acceptable, so a refusal can be put down to
  // that field.
  const FileTypeAssociation refused[] = {
      nes("relative/orvandine"),
      nes("/a/line\nbreak"),
      {"nes", "application/x-nes-rom", "nes image", "/opt/orvandine"},
      {".n/s", "application/x-nes-rom", "nes image", "/opt/orvandine"},
      {".nes", "application/x nes", "nes image", "/opt/orvandine"},
      {".nes", "application/x-nes-rom", "two\nlines", "/opt/orvandine"},
  };
  for (const FileTypeAssociation& association : refused) {
    SCOPED_TRACE(association.executable + " " + association.extension);
    EXPECT_FALSE(mirror().add(association).empty());
    // Refusing has to come before the first folder or file is made; a half-finished add would
    // leave something here or under config.
    EXPECT_TRUE(fs::is_empty(folder + "/data"));
    EXPECT_FALSE(fs::exists(folder + "/config"));
  }
}

TEST_F(DesktopMirrorTest, WhatWasThereBeforeStays) {
  // These neighbours lie in the same folders as the association's own files, where a removal that
  // clears whole folders would take them along.
  const std::string otherEntry = folder + "/data/applications/other.desktop";
  const std::string otherPackage = folder + "/data/mime/packages/other.xml";
  fs::create_directories(folder + "/data/applications");
  fs::create_directories(folder + "/data/mime/packages");
  // The unnamed stream is closed at the end of the statement, so the text is on disk before it is
  // read back below.
  std::ofstream(otherEntry) << "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
                               "MimeType=text/x-other;\n";
  std::ofstream(otherPackage)
      << "<?xml version=\"1.0\"?>\n<mime-info "
         "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "<mime-type type=\"text/x-other\"><glob pattern=\"*.other\"/></mime-type>\n"
         "</mime-info>\n";
  const std::string entryBefore = contents(otherEntry), packageBefore = contents(otherPackage);
  // An empty string means success; otherwise add() returns the problem as text.
  ASSERT_EQ(mirror().add(nes()), "");
  EXPECT_TRUE(fs::exists(folder + "/data/applications/orvandine.desktop"));
  mirror().remove();
  EXPECT_FALSE(fs::exists(folder + "/data/applications/orvandine.desktop"));
  EXPECT_FALSE(fs::exists(folder + "/data/mime/packages/orvandine.xml"));
  EXPECT_EQ(contents(otherEntry), entryBefore);
  EXPECT_EQ(contents(otherPackage), packageBefore);
}

// Pipes where the association's files and its record belong are not ours and
// are never read: a read would wait for a writer.
TEST_F(DesktopMirrorTest, PipesInTheFilesPlacesAreLeftUnread) {
  fs::create_directories(folder + "/data/applications");
  fs::create_directories(folder + "/config/orvandine");
  const Fifo entry(folder + "/data/applications/orvandine.desktop");
  const Fifo record(folder + "/config/orvandine/desktop-association.txt");
  ASSERT_TRUE(entry.made() && record.made());
  EXPECT_EQ(mirror().add(nes()),
            entry.path() + " was not written by Orvandine; it is left as it is.");
  mirror().remove();
  // symlink_status looks at the name without opening it. contents() would block here, since
  // opening a pipe to read waits for a writer.
  EXPECT_EQ(fs::symlink_status(entry.path()).type(), fs::file_type::fifo);
  // Checked last so that it covers both add() and remove().
  EXPECT_EQ(entry.readersReleased() + record.readersReleased(), 0);
}

}  // namespace
