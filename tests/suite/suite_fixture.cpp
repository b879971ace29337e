/*
 * Runs the real editor as a child process and builds the blocks it works on. SetUp points
 * XDG_RUNTIME_DIR at a folder inside the test's own and then starts the machine; children get that
 * setting through the environment, so they have to be spawned after it. runSuite waits for the
 * child and collects its output from files, while startSuite leaves it running for waitForExit,
 * openBlockNames and stopChild. The block builders at the end write descriptors byte by byte, so
 * that tests can also make ones that do not fit their block.
 */
#include "tests/suite/suite_fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/support/program_run.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Set by SuiteTest::SetUp, so spawning a suite needs that fixture. The files are truncated at each
// run.
std::string outputFolder;  // where runSuite keeps the child's output

pid_t spawnSuite(const std::vector<std::string>& arguments, const std::string& out,
                 const std::string& err) {
  // argv points into these strings, so the list is complete before the first pointer is taken and
  // lives until the spawn is done.
  std::vector<std::string> words{QUILLMEREHOLD_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = -1;
  int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number instead of setting errno, and the child's id means nothing
  // after a failure.
  return failed ? -1 : child;
}

}  // namespace

void useOffscreenApplication() {
  // Qt reads this when the application object is built, so it has to be set first.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (QApplication::instance()) return;
  // QApplication keeps references to argc and argv for its whole life, so they must outlast this
  // call.
  static int argc = 1;
  static char name[] = "test_suite";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

void SuiteTest::SetUp() {
  MachineTest::SetUp();
  useOffscreenApplication();
  // A socket folder of this test's own, which the children inherit.
  std::string runtime = folder + "/runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  outputFolder = folder;
  ASSERT_EQ(startUp(), 0);
}

void SuiteTest::TearDown() {
  MachineTest::TearDown();
  unsetenv("XDG_RUNTIME_DIR");
}

ProgramResult runSuite(const std::vector<std::string>& arguments) {
  const std::string out = outputFolder + "/out.txt", err = outputFolder + "/err.txt";
  ProgramResult result;
  pid_t child = spawnSuite(arguments, out, err);
  // A failed spawn leaves the default status of -1 and empty output.
  if (child < 0) return result;
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = readText(out);
  result.err = readText(err);
  return result;
}

pid_t startSuite(const std::vector<std::string>& arguments) {
  return spawnSuite(arguments, "/dev/null", outputFolder + "/started-err.txt");
}

// The child is looked at before the clock, so a wait of 0 still takes one look. Seeing the end
// also reaps the child, and a later call for it would give -2.
int waitForExit(pid_t child, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    if (waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (std::chrono::steady_clock::now() > deadline) return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void stopChild(pid_t child) {
  // kill with 0 or -1 would signal a whole group of processes, this one perhaps among them; -1 is
  // what a failed spawn returns.
  if (child <= 0) return;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

std::vector<std::string> openBlockNames(pid_t process) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(process) + "/fd", error)) {
    // A descriptor may close between the listing and this read; it is then skipped. A process that
    // is gone gives an empty list.
    fs::path target = fs::read_symlink(entry.path(), error);
    if (!error && target.parent_path() == "/dev/shm") names.push_back(target.filename().string());
  }
  return names;
}

RawBlock::RawBlock(const std::string& name, const std::vector<uint8_t>& bytes) : name_(name) {
  if (platform().openSharedBlock(name, bytes.size(), block_))
    std::memcpy(block_.view, bytes.data(), bytes.size());
}

RawBlock::~RawBlock() { platform().releaseSharedBlock(name_, block_); }

// Lowest byte first: 2048 in four bytes becomes 00 08 00 00. at() throws when the field would
// leave the block.
void putLittle(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

namespace {

std::vector<uint8_t> descriptorHead(const char* kind, const char* name, size_t size) {
  std::vector<uint8_t> bytes(size);
  bytes[0] = 1;
  // Nine bytes are the eight letters of the kind and its closing zero, so a kind must be exactly
  // eight letters long.
  std::memcpy(&bytes[1], kind, 9);
  putLittle(bytes, 10, 0xFFFFFFFF, 4);
  putLittle(bytes, 14, 1, 2);
  // At most 127 characters fill bytes 16 to 142; byte 143 stays zero from the vector and ends even
  // a longest name.
  std::strncpy(reinterpret_cast<char*>(&bytes[16]), name, 127);
  return bytes;
}

}  // namespace

std::vector<uint8_t> rawDataBlock(const char* name, uint32_t dataArea, uint32_t declared) {
  // `declared` is written as given and not checked against dataArea, so a descriptor can claim
  // more than its block holds.
  std::vector<uint8_t> bytes = descriptorHead("raw data", name, dataArea + 256);
  putLittle(bytes, 144, declared, 4);
  return bytes;
}

std::vector<uint8_t> nesTileBlock(const char* name, uint32_t dataArea, uint32_t declared) {
  std::vector<uint8_t> bytes = descriptorHead("nes tile", name, dataArea + 256);
  // The two four-byte fields take bytes 146-149 and 151-154; bytes 144, 145 and 150 stay zero.
  putLittle(bytes, 146, 5, 4);
  putLittle(bytes, 151, declared, 4);
  return bytes;
}
