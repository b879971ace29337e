// The companion editor under test: the machine's own blocks made by its
// start-up (the test process plays the emulator), a private socket folder,
// and the real quillmerehold program run as a child process.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "core/memory_areas.h"
#include "core/memory_blocks.h"
#include "tests/support/machine_fixture.h"

class SuiteTest : public MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::string name(int index) { return memoryBlocks[index].name; }
  WindowHandle emulator() const { return host.mainWindow(); }
};

// Runs before any window is made: Qt's offscreen platform for this process
// and its children, and the one application object the window tests need.
void useOffscreenApplication();

struct ProgramResult {
  int status = -1;  // exit status; -1 when it ended by a signal
  std::string out, err;
};
// Runs quillmerehold with these arguments to its end.
ProgramResult runSuite(const std::vector<std::string>& arguments);
// Starts quillmerehold without waiting for it.
pid_t startSuite(const std::vector<std::string>& arguments);
// The child's exit status once it has ended within `milliseconds`; -1 when it
// ended by a signal, -2 while it still runs.
int waitForExit(pid_t child, int milliseconds);
void stopChild(pid_t child);
// The names of the shared blocks a process holds open.
std::vector<std::string> openBlockNames(pid_t process);

// A block of exactly these bytes under `name`, made with the platform's own
// block code, released at the end of the test.
class RawBlock {
 public:
  RawBlock(const std::string& name, const std::vector<uint8_t>& bytes);
  ~RawBlock();
  RawBlock(const RawBlock&) = delete;
  RawBlock& operator=(const RawBlock&) = delete;
  uint8_t* bytes() const { return static_cast<uint8_t*>(block_.view); }

 private:
  std::string name_;
  SharedBlock block_;
};

// A descriptor as the emulator writes it, followed by `dataArea` zero bytes
// of which `declared` are declared, and room behind as the emulator leaves.
std::vector<uint8_t> rawDataBlock(const char* name, uint32_t dataArea, uint32_t declared);
std::vector<uint8_t> nesTileBlock(const char* name, uint32_t dataArea, uint32_t declared);
void putLittle(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width);
