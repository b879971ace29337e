// Output files: regular files replaced whole, links followed to what they
// lead to, pipes and devices written through and never replaced, and the
// files that are refused at once.
#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string. The empty braces stand for the end-of-stream iterator.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void putContents(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Stops at the first step that fails: a file that did not open is not written, and a failed write
// is not committed. The problem is copied after the last step, so it can also hold an error that
// only commit() meets.
bool writeAll(const std::string& path, const std::string& text, std::string* problem = nullptr) {
  OutputFile out(path);
  const bool written = out.isOpen() && out.write(text.data(), text.size()) && out.commit();
  if (problem) *problem = out.problem();
  return written;
}

// Does not follow links, so a link that was replaced by a regular file shows up as a changed type.
fs::file_type typeOf(const std::string& path) { return fs::symlink_status(path).type(); }

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvandine-output-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string at(const std::string& name) const { return folder + "/" + name; }
  // Counts what lies directly in the folder, temporary files included, but does not descend into
  // subfolders.
  size_t entries() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {}));
  }
  // A character device node of our own, like the system's (needs root).
  bool makeDevice(const std::string& name, unsigned minor) const {
    return mknod(at(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
  }

  std::string folder;
};

TEST_F(OutputFileTest, RegularFilesAreReplacedWholeAndKeepTheirPermissions) {
  EXPECT_TRUE(writeAll(at("new.bin"), "first"));
  EXPECT_EQ(contents(at("new.bin")), "first");
  // 0640 differs from the 0600 that mkstemp gives and from the 0644 usual for new files, so the
  // mode can only match below if it was carried over.
  chmod(at("new.bin").c_str(), 0640);
  EXPECT_TRUE(writeAll(at("new.bin"), "second"));
  EXPECT_EQ(contents(at("new.bin")), "second");
  EXPECT_EQ(fs::status(at("new.bin")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    // The block ends without commit(), so the destructor has to drop what was written and clean
    // up.
    OutputFile unfinished(at("new.bin"));
    ASSERT_TRUE(unfinished.isOpen());
    EXPECT_FALSE(unfinished.writesThrough());
    unfinished.write("lost", 4);
  }
  EXPECT_EQ(contents(at("new.bin")), "second") << "no commit, no change";
  EXPECT_EQ(entries(), 1u) << "no temporary file stays";
}

TEST_F(OutputFileTest, LinksAreFollowedAndStayLinks) {
  fs::create_directory(at("elsewhere"));
  putContents(at("elsewhere/target.bin"), "old");
  // A relative target counts from the folder that holds the link, not from the working directory
  // of the test.
  fs::create_symlink("elsewhere/target.bin", at("relative"));
  fs::create_symlink(at("relative"), at("link to a link"));
  fs::create_symlink(at("elsewhere/not yet.bin"), at("dangling"));
  const struct {
    const char* link;
    const char* target;
  } cases[] = {{"relative", "elsewhere/target.bin"},
               {"link to a link", "elsewhere/target.bin"},
               {"dangling", "elsewhere/not yet.bin"}};
  for (const auto& c : cases) {
    // The link's own name is the text written. The first two cases share a target, so the second
    // cannot pass on what the first left there.
    EXPECT_TRUE(writeAll(at(c.link), c.link)) << c.link;
    EXPECT_EQ(typeOf(at(c.link)), fs::file_type::symlink) << c.link;
    EXPECT_EQ(contents(at(c.target)), c.link) << c.link;
  }
}

TEST_F(OutputFileTest, PipesAreWrittenThrough) {
  ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
  fs::create_symlink(at("pipe"), at("stdout"));
  for (const char* name : {"pipe", "stdout"}) {
    // The reader opens first, as a program at the other end of a pipe does.
    const int reader = open(at("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    // A non-blocking open for reading succeeds without a writer, so one thread can hold both ends.
    ASSERT_GE(reader, 0);
    OutputFile out(at(name));
    ASSERT_TRUE(out.isOpen()) << out.problem();
    EXPECT_TRUE(out.writesThrough());
    EXPECT_TRUE(out.write("through", 7));
    EXPECT_TRUE(out.commit());
    char got[16] = {};
    // The seven bytes wait in the pipe's buffer until this read. Had nothing arrived, the
    // non-blocking read would fail instead of hanging.
    EXPECT_EQ(read(reader, got, sizeof got), 7) << name;
    EXPECT_STREQ(got, "through");
    close(reader);
  }
  EXPECT_EQ(typeOf(at("pipe")), fs::file_type::fifo);
  EXPECT_EQ(typeOf(at("stdout")), fs::file_type::symlink);
}

// A reader that goes away (`| head -3`) is a write error, not the end of the program.
TEST_F(OutputFileTest, APipeWhoseReaderLeftIsAWriteError) {
  // By default, writing to a pipe without a reader raises SIGPIPE, which would end the test
  // program before any error could be checked.
  takeWriteSignalsAsErrors();
  ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
  const int reader = open(at("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  OutputFile out(at("pipe"));
  ASSERT_TRUE(out.isOpen()) << out.problem();
  // The reader may leave only after the output is open, because a pipe without a reader is refused
  // on opening.
  close(reader);
  const std::string line(4096, 'x');
  bool written = true;
  for (int i = 0; i < 100 && written; ++i) written = out.write(line.data(), line.size());
  // The error may come from a write or only from commit(), so either one counts. If a write
  // already failed, commit() is not called.
  EXPECT_FALSE(written && out.commit());
  EXPECT_EQ(out.problem(), std::strerror(EPIPE));
}

TEST_F(OutputFileTest, DevicesAreWrittenThroughAndTheirErrorsReported) {
  if (!makeDevice("null", 3) || !makeDevice("full", 7)) GTEST_SKIP() << "no device nodes";
  fs::create_symlink(at("null"), at("to null"));
  for (const char* name : {"null", "to null"}) {
    std::string problem;
    EXPECT_TRUE(writeAll(at(name), "gone", &problem)) << problem;
  }
  std::string problem;
  // A full device opens normally and fails only when written, so the system's error text must get
  // through to problem().
  EXPECT_FALSE(writeAll(at("full"), "no room", &problem));
  EXPECT_EQ(problem, std::strerror(ENOSPC));
  EXPECT_EQ(typeOf(at("null")), fs::file_type::character);
  EXPECT_EQ(typeOf(at("full")), fs::file_type::character);
  EXPECT_EQ(typeOf(at("to null")), fs::file_type::symlink);
}

TEST_F(OutputFileTest, WhatCannotBeWrittenIsRefusedAtOnce) {
  putContents(at("read-only"), "kept");
  // Replacing a file by renaming needs write permission on its folder only, so mode 0444 would not
  // by itself prevent it.
  chmod(at("read-only").c_str(), 0444);
  fs::create_symlink(at("read-only"), at("to read-only"));
  fs::create_directory(at("folder"));
  // A plain open for writing would wait here for a reader that never comes; the refusal has to be
  // immediate.
  ASSERT_EQ(mkfifo(at("unread pipe").c_str(), 0600), 0);
  fs::create_symlink(at("loop a"), at("loop b"));
  fs::create_symlink(at("loop b"), at("loop a"));
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"read-only", "it is read-only"},
      {"to read-only", "it is read-only"},
      {"folder", "it is a folder"},
      {"unread pipe", "no program reads the pipe"},
      {"loop a", "too many levels of symbolic links"},
      {"no folder/file", "there is no such file"},
      {"", "no file name was given"},
  };
  for (const auto& c : cases) {
    // at("") would name the test folder itself and give the folder message, so the empty name is
    // passed on as it is.
    OutputFile out(c.name[0] ? at(c.name) : "");
    EXPECT_FALSE(out.isOpen()) << c.name;
    EXPECT_EQ(out.problem(), c.problem) << c.name;
    EXPECT_FALSE(out.commit()) << c.name;
  }
  EXPECT_EQ(contents(at("read-only")), "kept");
  EXPECT_EQ(typeOf(at("unread pipe")), fs::file_type::fifo);
}

}  // namespace
