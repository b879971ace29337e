// The folder of the window-message sockets: made for this user alone, and a
// folder that someone else could reach is refused with a word on stderr.
#include "platform/posix/message_transport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR at a new temporary folder for each test, so that
// ensureMessageSocketFolder works on a folder the test controls. One test lets it create the
// folder and checks the result; the other plants one unacceptable thing after another at that path
// and expects both the function and MessageSocket::open to refuse it. The variable belongs to the
// whole process, so TearDown puts back the value it had, or its absence.
class MessageFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvandine-runtime-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtime = pattern;
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the setenv below may invalidate the pointer from getenv.
    if (previous) previousRuntime = previous;
    hadRuntime = previous != nullptr;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    if (hadRuntime)
      setenv("XDG_RUNTIME_DIR", previousRuntime.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    fs::remove_all(runtime, ignored);
  }

  std::string folder() const { return runtime + "/orvandine"; }

  std::string runtime, previousRuntime;
  bool hadRuntime = false;
};

TEST_F(MessageFolderTest, IsMadeForThisUserAlone) {
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(ensureMessageSocketFolder());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  struct stat info {};
  // lstat describes a link itself, so a link to a folder would fail the next check.
  ASSERT_EQ(lstat(folder().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(messageSocketFolder(), folder() + "/");
}

TEST_F(MessageFolderTest, AFolderOthersCouldReachIsRefusedOnStderr) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> plant;
    bool needsSuperuser;
  } cases[] = {
      {"open to everyone",
       [](const std::string& path) {
         fs::create_directory(path);
         // The mode is set separately because create_directory is subject to the umask: 022 would
         // leave 0755.
         chmod(path.c_str(), 0777);
       },
       false},
      {"open to the group",
       [](const std::string& path) {
         fs::create_directory(path);
         chmod(path.c_str(), 0750);
       },
       false},
      {"a link to a folder elsewhere",
       [this](const std::string& path) {
         fs::create_directory(runtime + "/elsewhere");
         // The target has the right mode, which leaves the link as the reason for refusal.
         chmod((runtime + "/elsewhere").c_str(), 0700);
         fs::create_directory_symlink(runtime + "/elsewhere", path);
       },
       false},
      {"a file", [](const std::string& path) { std::ofstream(path) << "x"; }, false},
      {"another user's",
       [](const std::string& path) {
         fs::create_directory(path);
         chmod(path.c_str(), 0700);
         ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
       },
       true},
  };
  for (const auto& c : cases) {
    // Giving a folder to another user takes superuser rights, so this case is skipped without
    // them.
    if (c.needsSuperuser && geteuid() != 0) continue;
    std::error_code ignored;
    // Clears the previous case's plant. For the link this removes the link alone; its target stays
    // until TearDown.
    fs::remove_all(folder(), ignored);
    c.plant(folder());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ensureMessageSocketFolder()) << c.name;
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the message folder " + folder() + "/ is refused"), std::string::npos)
        << c.name << ": " << said;
    // open must refuse by itself too, and say so: the first capture has ended, so this one holds
    // only its own output.
    MessageSocket socket;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(socket.open(0x1234)) << c.name;
    EXPECT_NE(::testing::internal::GetCapturedStderr(), "") << c.name;
  }
}

}  // namespace
