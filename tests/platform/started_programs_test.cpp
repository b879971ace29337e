// Programs the emulator starts (the companion editor) are reaped when they
// end: none stays behind as a zombie.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/headless/headless_platform.h"

namespace {

// Children of this process that have ended and were not reaped.
int zombieChildren() {
  int zombies = 0;
  DIR* processes = opendir("/proc");
  if (!processes) return -1;
  while (dirent* entry = readdir(processes)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (name) state ppid ...: the name may hold spaces, so read from its end.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
        parent == getpid() && state == 'Z')
      ++zombies;
  }
  closedir(processes);
  return zombies;
}

TEST(StartedPrograms, AreReapedWhenTheyEnd) {
  HeadlessPlatform host;
  host.reachOtherProcesses(true);
  ASSERT_EQ(zombieChildren(), 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(host.startProgram("/bin/true", "block"), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int zombies = -1;
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    zombies = zombieChildren();
  } while (zombies != 0 && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(zombies, 0);

  // A child of someone else's making is left to its maker.
  const pid_t other = fork();
  if (other == 0) _exit(7);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

}  // namespace
