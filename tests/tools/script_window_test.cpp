// The Lua Script window driven through its controls: the demo's script
// gives the runner's output and draws over the picture, errors and endless
// loops stop the script with their message while the game goes on, Stop and
// the menu's Stop Lua Script end it, and the last ten scripts are kept.
#include "tools/script_window.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_settings.h"
#include "app/main_window.h"
#include "app/script_session.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"

namespace {

using namespace scriptWindow;

// Drives the script window through its controls and reads back what it shows. The fixture starts
// the application, loads the demo and opens the window; a test then types the path of a Lua file
// and clicks Run. A script waits at emu.frameadvance until the machine runs a frame, so tests call
// runForFrames before they look at what a running script did to the output list, the status text
// and the overlay. The last test follows the list of recent scripts into the settings and back.
class ScriptWindowTest : public MachineTest {
 protected:
  // A fatal failure here keeps the test body from running, so the tests may use window without a
  // null check.
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("demo.nes", readFileBytes(ORVANDINE_DEMO)), 0);
    runCommand(cmdScriptWindow);
    window = host.dialogByNumber(150);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
  }

  std::string script(const std::string& name, const std::string& text) {
    return writeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  void run(const std::string& path) {
    window->typeText(pathEdit, path);
    window->click(runButton);
  }
  std::vector<std::string> output() const { return window->control(outputList).items; }

  HeadlessDialog* window = nullptr;
};

// The lines the runner printed for the script, without its own last line.
std::vector<std::string> runnerLines(const std::string& script, const std::string& errors) {
  const ProgramRun run = runProgram({ORVANDINE_RUNNER, "--script", script, ORVANDINE_DEMO}, errors);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  // Searching back from position 0 matches only at the start of a line, so a line with frames=
  // further in is kept.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("frames=", 0) != 0) lines.push_back(line);
  return lines;
}

TEST_F(ScriptWindowTest, TheDemosScriptSaysWhatItSaysInTheRunnerAndDrawsOverThePicture) {
  const std::string ship = std::string(ORVANDINE_BIN_DIR) + "/ship.lua";
  run(ship);
  EXPECT_EQ(window->text(statusText), "Running: waiting for frames (F1 runs the machine).");
  bool drawnWhileRunning = false;
  runForFrames(120, [&](int frame) {
    // Taken in the middle of the run, because the overlay is empty again once the script has
    // ended.
    if (frame == 40) drawnWhileRunning = !host.overlay().empty();
  });
  EXPECT_TRUE(drawnWhileRunning);
  // The drawing goes with the script.
  EXPECT_TRUE(host.overlay().empty());

  // The window puts its own line before and after what the script prints; the lines between must
  // equal the runner's.
  std::vector<std::string> expected = {"Running " + ship};
  for (const std::string& line : runnerLines(ship, folder + "/runner.err"))
    expected.push_back(line);
  expected.push_back("The script has finished.");
  EXPECT_EQ(output(), expected);
  EXPECT_EQ(window->text(statusText), "Finished.");
}

TEST_F(ScriptWindowTest, AnErrorStopsTheScriptWithItsPlaceAndTheGameGoesOn) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;  // the output's last line, after the script's path
  };
  const Case cases[] = {
      {"error", "emu.frameadvance()\nemu.frameadvance()\nerror('broken')", ":3: broken"},
      {"endless loop", "emu.frameadvance()\nwhile true do end",
       ":2: the script ran for a second without giving the frame back (emu.frameadvance), so it "
       "was stopped"},
      {"callback",
       "memory.registerexec(memory.readword(0xFFFA), function() local t = nil; t.x = 1 end)\n"
       "while true do emu.frameadvance() end",
       ":1: attempt to index a nil value (local 't')"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = script("broken.lua", c.text);
    run(path);
    // All 60 frames must run although the script dies on the way.
    EXPECT_EQ(runForFrames(60), 60);
    EXPECT_FALSE(scriptRunning());
    ASSERT_FALSE(output().empty());
    EXPECT_EQ(output().back(), path + c.message);
    EXPECT_EQ(window->text(statusText), "Stopped by an error: " + path + c.message);
  }
}

TEST_F(ScriptWindowTest, AScriptThatDoesNotLoadSaysWhy) {
  run(folder + "/missing.lua");
  ASSERT_FALSE(output().empty());
  EXPECT_EQ(output().back().rfind("cannot open " + folder + "/missing.lua: ", 0), 0u)
      << output().back();
  run(script("syntax.lua", "emu.frameadvance(\n"));
  EXPECT_EQ(output().back().rfind(folder + "/syntax.lua:2: ", 0), 0u) << output().back();
  EXPECT_FALSE(scriptRunning());
}

TEST_F(ScriptWindowTest, StopEndsTheScriptAndItsExitFunctionRuns) {
  const std::string path = script("loop.lua",
                                  "emu.registerexit(function() print('bye') end)\n"
                                  "while true do gui.text(0, 0, 'x') emu.frameadvance() end");
  // The plus turns each lambda into a plain function pointer; the list needs one type for both.
  for (auto stop : {+[](HeadlessDialog& w) { w.click(stopButton); },
                    +[](HeadlessDialog&) { runCommand(cmdStopScript); }}) {
    run(path);
    runForFrames(3);
    EXPECT_TRUE(scriptRunning());
    EXPECT_FALSE(host.overlay().empty());
    stop(*window);
    EXPECT_FALSE(scriptRunning());
    EXPECT_TRUE(host.overlay().empty());
    const std::vector<std::string> lines = output();
    ASSERT_GE(lines.size(), 2u);
    // The exit function prints before the window adds its closing line, so bye is last but one.
    EXPECT_EQ(lines[lines.size() - 2], "bye");
    EXPECT_EQ(lines.back(), "The script was stopped.");
    EXPECT_EQ(window->text(statusText), "Stopped.");
  }
  // Restart runs the last script from its start.
  window->click(restartButton);
  EXPECT_TRUE(scriptRunning());
  EXPECT_EQ(output().back(), "Running " + path);
}

TEST_F(ScriptWindowTest, TheLastTenScriptsAreKeptNewestFirst) {
  std::vector<std::string> paths;
  // Eleven, one more than is kept: after the first round the list runs from s10 down to s1 and s0
  // has dropped out. Running s3 again then gives s3, s10, s9 to s4, s2, s1.
  for (int i = 0; i < 11; ++i) paths.push_back(script("s" + std::to_string(i) + ".lua", ""));
  for (const std::string& path : paths) run(path);
  run(paths[3]);  // again: to the top, once
  ASSERT_EQ(recentScripts.size(), 10u);
  EXPECT_EQ(recentScripts.front(), paths[3]);
  EXPECT_EQ(recentScripts[1], paths[10]);
  EXPECT_EQ(recentScripts.back(), paths[1]);
  EXPECT_EQ(window->control(recentList).items, recentScripts);

  keepDesktopSettings();
  // The settings number the scripts from 1, the list from 0.
  EXPECT_EQ(host.setting("RecentScripts/1"), paths[3]);
  EXPECT_EQ(host.setting("RecentScripts/10"), paths[1]);
  // Emptied so that the entries checked next have to come from the settings.
  recentScripts.clear();
  takeRecentScripts();
  EXPECT_EQ(recentScripts.front(), paths[3]);

  // Choosing one puts it in the field.
  window->select(recentList, 1);
  EXPECT_EQ(window->text(pathEdit), paths[10]);
}

}  // namespace
