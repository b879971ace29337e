// The `orvandine` program itself, run on the offscreen platform: its memory
// blocks under its process id, and closing on SIGTERM and SIGINT.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A copy of the program and its plug-in in a folder of its own, so that its
// configuration file lands there.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvandine-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    fs::copy_file(ORVANDINE_PROGRAM, folder / "orvandine");
    fs::create_directory(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
  }
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    fs::remove_all(folder);
  }

  void withPlugin() {
    fs::create_directory(folder / "Mappers");
    fs::copy_file(fs::path(ORVANDINE_PROGRAM).parent_path() / "Mappers" / "INES.so",
                  folder / "Mappers" / "INES.so");
  }

  void start() {
    std::string program = (folder / "orvandine").string();
    std::vector<std::string> settings = {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy",
                                         "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                         "HOME=" + folder.string()};
    for (char** entry = environ; *entry; ++entry) {
      std::string setting = *entry;
      if (setting.rfind("QT_QPA_PLATFORM=", 0) && setting.rfind("SDL_AUDIODRIVER=", 0) &&
          setting.rfind("XDG_RUNTIME_DIR=", 0) && setting.rfind("HOME=", 0) &&
          setting.rfind("DISPLAY=", 0))
        settings.push_back(setting);
    }
    std::vector<char*> environment;
    for (std::string& setting : settings) environment.push_back(setting.data());
    environment.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environment.data()), 0);
  }

  static std::string blockName(pid_t program, int index) {
    char name[64];
    std::snprintf(name, sizeof name, "/dev/shm/quillmerehold %08X%02X",
                  static_cast<unsigned>(program), index);
    return name;
  }

  // The blocks named after the program's window (its process id), by index.
  static std::map<int, uintmax_t> blockSizes(pid_t program) {
    std::map<int, uintmax_t> sizes;
    for (int index = 0; index < 256; ++index) {
      std::error_code error;
      uintmax_t size = fs::file_size(blockName(program, index), error);
      if (!error) sizes[index] = size;
    }
    return sizes;
  }

  // Waits (bounded) until the program ends; returns its wait status, -1 if it did not end.
  int waitForExit() {
    for (int i = 0; i < 400; ++i) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        return status;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  fs::path folder;
  pid_t child = -1;
};

const std::map<int, uintmax_t> machineBlocks = {{0, 2304}, {1, 65792}, {4, 16640}, {5, 8448}};

class CloseSignal : public ProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(CloseSignal, ClosesLikeTheCloseBoxAndLeavesNoBlockBehind) {
  withPlugin();
  start();
  const pid_t program = child;
  for (int i = 0; i < 400 && blockSizes(program) != machineBlocks; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(blockSizes(program), machineBlocks);
  // Up and waiting in its message loop.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WNOHANG), 0);

  ASSERT_EQ(kill(child, GetParam()), 0);
  status = waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(blockSizes(program).empty());
  // The shutdown order ran to its end: the configuration was saved beside the program.
  EXPECT_TRUE(fs::exists(folder / "orvandine.cfg"));
}

INSTANTIATE_TEST_SUITE_P(Signals, CloseSignal, ::testing::Values(SIGTERM, SIGINT));

TEST_F(ProgramTest, MissingPluginShowsItsBoxesAndAClosingSignalEndsThem) {
  start();  // no Mappers/INES.so beside it
  // The boxes wait for a user; the blocks exist while they do.
  const pid_t program = child;
  for (int i = 0; i < 400 && blockSizes(program) != machineBlocks; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(blockSizes(program), machineBlocks);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WNOHANG), 0);
  ASSERT_EQ(kill(child, SIGTERM), 0);
  status = waitForExit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 11);  // the core's start-up step failed
  EXPECT_TRUE(blockSizes(program).empty());
}

}  // namespace
