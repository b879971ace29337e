// orvandine-run --script and --until-result from the outside: every scripting
// function called well and badly, callbacks, pads for one frame, states, the
// script's end and exit status, errors, endless loops, drawing, and the
// result protocol of the shared accuracy test programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fifo.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary folder and starts the runner as a separate program, so a test
// sees only what a user would: exit status, standard output, standard error and the files left
// behind. script() writes the Lua source, run() starts the runner on it, and lines() strips the
// output down to what the script printed.
class ScriptRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable array
    // that ends in them; a pointer to a string literal would not do.
    char pattern[] = "/tmp/orvandine-script-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  // The error_code overloads keep a failed removal from throwing out of TearDown. A path in
  // cleanup that was never written is no error either, so tests may list a file before the run
  // that is to make it.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    for (const std::string& path : cleanup) fs::remove(path, ignored);
  }

  // Builds a path and creates nothing, which lets a test name a file that is meant to be missing.
  std::string file(const std::string& name) const { return folder + "/" + name; }

  // Returns the path, ready to go behind --script or --input. Tests that loop over cases write the
  // same name again and again, so a later call has to replace the earlier text in full.
  std::string script(const std::string& name, const std::string& text) {
    const std::string path = file(name);
    writeFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    return path;
  }

  // The runner's path goes first and the arguments follow in the order given. Every run names the
  // same stderr.txt in the test's folder, so the runs of one test must follow one another and not
  // overlap.
  ProgramRun run(const std::vector<std::string>& arguments) {
    std::vector<std::string> command{ORVANDINE_RUNNER};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runProgram(command, file("stderr.txt"));
  }

  // The script's own lines: standard output without the runner's last line.
  static std::vector<std::string> lines(const std::string& out) {
    // getline removes the line ends, and rfind with position 0 matches at the start of the line
    // only. The filter looks at every line, not just the last: a script that prints a line
    // starting with "frames=" loses it, while print("frames", 10) gives "frames", a tab and 10 and
    // is kept.
    std::vector<std::string> result;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("frames=", 0) != 0) result.push_back(line);
    return result;
  }

  std::string folder;
  // Files the runner writes outside the temporary folder, here the state slots next to the runner.
  // Removing the folder does not reach them, so a test has to list them itself; the state tests
  // also read the last entry back to check that the file exists.
  std::vector<std::string> cleanup;
};

// Every function with a call that works and, where the function takes
// arguments, one that is refused with an error. The script prints "ok NAME"
// for each function whose calls behaved.
constexpr const char* apiTable = R"lua(
local any = function() end
local anonymous = savestate.create()
local numbered = savestate.create(4)
local cases = {
  {"emu.frameadvance", function() emu.frameadvance() end, function() coroutine.wrap(emu.frameadvance)() end},
  {"emu.framecount", function() assert(emu.framecount() >= 0) end},
  {"emu.lagcount", function() assert(emu.lagcount() >= 0) end},
  {"emu.lagged", function() assert(type(emu.lagged()) == "boolean") end},
  {"emu.pause", function() emu.pause() assert(emu.paused()) end},
  {"emu.unpause", function() emu.unpause() assert(not emu.paused()) end},
  {"emu.paused", function() assert(type(emu.paused()) == "boolean") end},
  {"emu.poweron", function() emu.poweron() assert(emu.framecount() == 0) end},
  {"emu.softreset", function() emu.softreset() end},
  {"emu.speedmode", function() emu.speedmode("turbo") emu.speedmode("normal") end, function() emu.speedmode("warp") end},
  {"emu.message", function() emu.message("hello") end, function() emu.message() end},
  {"emu.print", function() emu.print("a", 1, nil) end},
  {"emu.getdir", function() assert(#emu.getdir() > 0) end},
  {"emu.registerbefore", function() emu.registerbefore(any) emu.registerbefore(nil) end, function() emu.registerbefore(5) end},
  {"emu.registerafter", function() emu.registerafter(any) emu.registerafter(nil) end, function() emu.registerafter("x") end},
  {"emu.registerexit", function() emu.registerexit(any) emu.registerexit(nil) end, function() emu.registerexit({}) end},
  {"emu.exit", nil, function() emu.exit(300) end},
  {"memory.readbyte", function() assert(memory.readbyte(0x5ABC) == 0x5A) end, function() memory.readbyte(0x10000) end},
  {"memory.readbytesigned", function() memory.writebyte(0x10, 0xFF) assert(memory.readbytesigned(0x10) == -1) end, function() memory.readbytesigned("x") end},
  {"memory.readword", function() memory.writebyte(0x10, 0x34) memory.writebyte(0x11, 0x12) assert(memory.readword(0x10) == 0x1234) assert(memory.readword(0x11, 0x10) == 0x3412) end, function() memory.readword(-1) end},
  {"memory.readbyterange", function() assert(memory.readbyterange(0x5A00, 3) == "ZZZ") end, function() memory.readbyterange(0, 0x10001) end},
  {"memory.writebyte", function() memory.writebyte(0x20, 0x1FF) assert(memory.readbyte(0x20) == 0xFF) end, function() memory.writebyte(0x20, "x") end},
  {"memory.getregister", function() assert(memory.getregister("s") <= 0xFF) end, function() memory.getregister("q") end},
  {"memory.setregister", function() memory.setregister("a", 0x42) assert(memory.getregister("a") == 0x42) end, function() memory.setregister("a", {}) end},
  {"memory.registerwrite", function() memory.registerwrite(0x300, any) memory.registerwrite(0x300, nil) end, function() memory.registerwrite(0x300, "x") end},
  {"memory.registerread", function() memory.registerread(0x300, 2, any) memory.registerread(0x300, nil) end, function() memory.registerread(0xFFFF, 2, any) end},
  {"memory.registerexecute", function() memory.registerexecute(0x8000, any) memory.registerexecute(0x8000, nil) end, function() memory.registerexecute(0x10000, any) end},
  {"memory.registerexec", function() memory.registerexec(0x8000, any) memory.registerexec(0x8000, nil) end, function() memory.registerexec() end},
  {"rom.readbyte", function() assert(rom.readbyte(0) >= 0) end, function() rom.readbyte(-1) end},
  {"ppu.readbyte", function() assert(ppu.readbyte(0x3F00) >= 0) end, function() ppu.readbyte(0x4000) end},
  {"joypad.get", function() assert(type(joypad.get(1).A) == "boolean") end, function() joypad.get(3) end},
  {"joypad.read", function() assert(type(joypad.read(2).start) == "boolean") end, function() joypad.read(0) end},
  {"joypad.set", function() joypad.set(1, {A = true}) assert(joypad.get(1).A) end, function() joypad.set(1, 5) end},
  {"joypad.write", function() joypad.write(2, {left = true}) assert(joypad.get(2).left) end, function() joypad.write(3, {}) end},
  {"savestate.create", function() assert(savestate.create(10)) end, function() savestate.create(11) end},
  {"savestate.save", function() savestate.save(anonymous) savestate.save(numbered) end, function() savestate.save("x") end},
  {"savestate.load", function() assert(savestate.load(anonymous)) end, function() savestate.load(savestate.create()) end},
  {"savestate.persist", function() savestate.persist(numbered) end, function() savestate.persist(anonymous) end},
  {"gui.text", function() gui.text(1, 2, "hi", "white", "#00000080") end, function() gui.text(1, 2, "x", "nocolour") end},
  {"gui.box", function() gui.box(1, 2, 3, 4, 0xFF0000FF, "blue") end, function() gui.box(1, 2, 3) end},
  {"gui.rect", function() gui.rect(4, 3, 2, 1) end, function() gui.rect("a", 1, 2, 3) end},
  {"gui.line", function() gui.line(0, 0, 255, 239, "red") end, function() gui.line(0, 0, 1) end},
  {"gui.pixel", function() gui.pixel(5, 5, "#FF00FF") end, function() gui.pixel(5, 5, "#12") end},
  {"gui.register", function() gui.register(any) gui.register(nil) end, function() gui.register(1) end},
  {"bit.band", function() assert(bit.band(0xF0, 0x3C) == 0x30) end, function() bit.band("x") end},
  {"bit.bor", function() assert(bit.bor(1, 2, 4) == 7) end, function() bit.bor({}) end},
  {"bit.bxor", function() assert(bit.bxor(5, 3) == 6) end, function() bit.bxor(1, nil) end},
  {"bit.bnot", function() assert(bit.bnot(0) == -1) end, function() bit.bnot() end},
  {"bit.lshift", function() assert(bit.lshift(1, 4) == 16) end, function() bit.lshift(1) end},
  {"bit.rshift", function() assert(bit.rshift(-1, 28) == 15) end, function() bit.rshift("a", 1) end},
  {"bit.arshift", function() assert(bit.arshift(-16, 2) == -4) end, function() bit.arshift(1, "b") end},
  {"AND", function() assert(AND(6, 3) == 2) end, function() AND("x") end},
  {"OR", function() assert(OR(6, 3) == 7) end, function() OR({}) end},
  {"XOR", function() assert(XOR(6, 3) == 5) end, function() XOR(true) end},
  {"SHIFT", function() assert(SHIFT(16, 2) == 4 and SHIFT(1, -3) == 8) end, function() SHIFT(1) end},
  {"BIT", function() assert(BIT(5) == 32) end, function() BIT(32) end},
  {"input.get", function() assert(next(input.get()) == nil) end},
}
local failures = 0
for _, case in ipairs(cases) do
  local name, good, bad = case[1], case[2], case[3]
  local ok, why = true, nil
  if good then ok, why = pcall(good) end
  if ok and bad then
    local refused, message = pcall(bad)
    if refused then ok, why = false, "the bad call was not refused" end
    if not refused and not string.find(message, "script.lua:%d+:") then ok, why = false, "no FILE:LINE in " .. message end
  end
  if ok then print("ok " .. name) else print("FAIL " .. name .. ": " .. tostring(why)) failures = failures + 1 end
end
emu.exit(failures == 0 and 0 or 1)
)lua";

// Runs apiTable in one go. The rows of that table depend on their order: savestate.save fills the
// anonymous state that savestate.load takes later, and fills the numbered one before
// savestate.persist writes it out. A row moved above the one it needs would fail although its
// function works.
TEST_F(ScriptRunTest, EveryFunctionWorksAndRefusesWhatItShould) {
  // A slot file is named after the image, so the process id in the image's name keeps test
  // processes that run side by side from sharing or deleting one another's slot files. With
  // process id 123 the image is api_123.nes and slot 4 is api_123.ss4.orv.
  const std::string name = "api_" + std::to_string(getpid());
  const std::string image = file(name + ".nes");
  fs::copy_file(ORVANDINE_DEMO, image);
  // The slot files are expected in a folder named states beside the runner, not beside the image.
  // The 4 in the file name below is the number the table gives to savestate.create for its
  // numbered state; the two must change together.
  const fs::path states = fs::path(ORVANDINE_RUNNER).parent_path() / "states";
  cleanup.push_back((states / (name + ".ss4.orv")).string());

  // The script has to be called script.lua: the table accepts a refusal only if its message
  // contains "script.lua:", a line number and another colon. Under another file name the rows with
  // a bad call would count as failures.
  const ProgramRun result = run({"--script", script("script.lua", apiTable), image});
  std::set<std::string> passed;
  for (const std::string& line : lines(result.out)) {
    // A FAIL line carries the function's name and the reason, so it is shown as the failure
    // message. "ok bit.band" loses its first three characters and enters the set as "bit.band".
    EXPECT_NE(line.rfind("FAIL ", 0), 0u) << line;
    if (line.rfind("ok ", 0) == 0) passed.insert(line.substr(3));
  }
  // The second list of the interface, kept apart from the table on purpose of comparison: a
  // function added to or taken out of apiTable has to be changed here as well.
  const std::set<std::string> functions = {"emu.frameadvance",
                                           "emu.framecount",
                                           "emu.lagcount",
                                           "emu.lagged",
                                           "emu.pause",
                                           "emu.unpause",
                                           "emu.paused",
                                           "emu.poweron",
                                           "emu.softreset",
                                           "emu.speedmode",
                                           "emu.message",
                                           "emu.print",
                                           "emu.getdir",
                                           "emu.registerbefore",
                                           "emu.registerafter",
                                           "emu.registerexit",
                                           "emu.exit",
                                           "memory.readbyte",
                                           "memory.readbytesigned",
                                           "memory.readword",
                                           "memory.readbyterange",
                                           "memory.writebyte",
                                           "memory.getregister",
                                           "memory.setregister",
                                           "memory.registerwrite",
                                           "memory.registerread",
                                           "memory.registerexecute",
                                           "memory.registerexec",
                                           "rom.readbyte",
                                           "ppu.readbyte",
                                           "joypad.get",
                                           "joypad.read",
                                           "joypad.set",
                                           "joypad.write",
                                           "savestate.create",
                                           "savestate.save",
                                           "savestate.load",
                                           "savestate.persist",
                                           "gui.text",
                                           "gui.box",
                                           "gui.rect",
                                           "gui.line",
                                           "gui.pixel",
                                           "gui.register",
                                           "bit.band",
                                           "bit.bor",
                                           "bit.bxor",
                                           "bit.bnot",
                                           "bit.lshift",
                                           "bit.rshift",
                                           "bit.arshift",
                                           "AND",
                                           "OR",
                                           "XOR",
                                           "SHIFT",
                                           "BIT",
                                           "input.get"};
  // Comparing whole sets catches a name missing on either side, and also a script that stops
  // halfway, because the rows after that point never print their "ok". The status is a second
  // check, since the table ends with emu.exit(0) only when it counted no failures.
  EXPECT_EQ(passed, functions);
  EXPECT_EQ(result.status, 0) << result.err;
  // persist wrote the numbered state into its slot's file.
  EXPECT_TRUE(fs::exists(cleanup.back()));
}

// Registers one callback of each kind, counts calls over ten frames, removes them with nil and
// runs three more frames. The counts must then be unchanged.
TEST_F(ScriptRunTest, CallbacksRunUntilRemovedWithNil) {
  // The test program writes $00 (at its label writeTarget) and reads $01
  // once in each turn of its main loop.
  std::string writeTarget;
  // Each line of the label file is read as three words: a tag, an address and a name. A line "al
  // 008123 .writeTarget" would give "0x008123", which Lua reads as a number. If the file cannot be
  // opened the loop never runs, and the empty string stops the test at the assertion below.
  std::ifstream labels(testRom("debug_targets.labels"));
  for (std::string al, address, label; labels >> al >> address >> label;)
    if (label == ".writeTarget") writeTarget = "0x" + address;
  ASSERT_FALSE(writeTarget.empty()) << "no labels for debug_targets";
  // The address is put in front of the script as a Lua local, so the script follows the label when
  // the test program is built anew. The execute callback is added through registerexec and removed
  // through registerexecute, so the last check also needs both names to act on the same callback.
  const std::string text = "local writeTarget = " + writeTarget + R"lua(
local counts = {write = 0, read = 0, execute = 0, before = 0, after = 0, draw = 0}
local written
memory.registerwrite(0x0000, function(address, size, value)
  counts.write = counts.write + 1
  written = string.format("%04X %d %02X", address, size, value)
end)
memory.registerread(0x0001, 1, function() counts.read = counts.read + 1 end)
memory.registerexec(writeTarget, function() counts.execute = counts.execute + 1 end)
emu.registerbefore(function() counts.before = counts.before + 1 end)
emu.registerafter(function() counts.after = counts.after + 1 end)
gui.register(function() counts.draw = counts.draw + 1 end)
local function show()
  return string.format("write=%d read=%d execute=%d before=%d after=%d draw=%d", counts.write,
    counts.read, counts.execute, counts.before, counts.after, counts.draw)
end
for i = 1, 10 do emu.frameadvance() end
print("frames", counts.before, counts.after, counts.draw)
print("each turn", counts.write > 0 and counts.write == counts.read)
print("each store", counts.execute == counts.write)
print("written " .. written)
local before = show()
memory.registerwrite(0x0000, nil)
memory.registerread(0x0001, nil)
memory.registerexecute(writeTarget, nil)
emu.registerbefore(nil)
emu.registerafter(nil)
gui.register(nil)
for i = 1, 3 do emu.frameadvance() end
print("removed", show() == before)
)lua";
  // Both CPU models tell the callbacks of the same accesses.
  for (const char* timing : {"classic", "exact"}) {
    SCOPED_TRACE(timing);
    // Only --timing differs between the two runs; script and expected lines are the same. A failed
    // status check leaves the whole test, so if "classic" fails there, "exact" is not run.
    const ProgramRun result = run({"--timing", timing, "--script", script("callbacks.lua", text),
                                   testRom("debug_targets.nes")});
    ASSERT_EQ(result.status, 0) << result.err;
    // Lua's print puts a tab between its values, hence the \t. "written 0000 1 5A" is the write
    // callback's address, size and value: one byte, $5A, stored at $0000.
    EXPECT_EQ(lines(result.out),
              (std::vector<std::string>{"frames\t10\t10\t10", "each turn\ttrue", "each store\ttrue",
                                        "written 0000 1 5A", "removed\ttrue"}));
  }
}

// Checks both sides of the limit: the pad set by the script moves the ship in one frame, and in
// the frame after that the button is up again.
TEST_F(ScriptRunTest, JoypadSetHoldsForTheNextFrameOnly) {
  // The demo's ship (X at $0003) moves two pixels a frame while Right is held.
  const std::string text = R"lua(
for i = 1, 30 do emu.frameadvance() end
local x = memory.readbyte(3)
joypad.set(1, {right = true})
print("held", joypad.get(1).right)
emu.frameadvance()
print("moved", memory.readbyte(3) - x, joypad.get(1).right)
emu.frameadvance()
print("then", memory.readbyte(3) - x)
)lua";
  // Both distances are measured from the same x. After the held frame the ship is 2 pixels on; one
  // frame later it is still 2 and not 4, which shows that the button was let go. joypad.get
  // already reports the button before the frame runs, and false after it.
  const ProgramRun result = run({"--script", script("pad.lua", text), ORVANDINE_DEMO});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(lines(result.out),
            (std::vector<std::string>{"held\ttrue", "moved\t2\tfalse", "then\t2"}));
}

// A pad script, a Lua script and a sound file in one run must not shut one another out. Here the
// buttons come from the --input file, and the Lua script merely reads them.
TEST_F(ScriptRunTest, APadScriptAndTheSoundGoAlongWithTheLuaScript) {
  // Right held from frame 30 on moves the demo's ship two pixels a frame.
  const std::string pads = script("pads.txt", "0 1 -\n30 1 Right\n");
  // Counted from 0, the 40 frames are 0 to 39, and Right is down in the last ten. Ten moves of 2
  // pixels are 20, so the expected 140 means a start at 120. Unlike a pad set with joypad.set, the
  // one from the file is still held after the last frame.
  const std::string text = R"lua(
for i = 1, 40 do emu.frameadvance() end
print(memory.readbyte(3), joypad.get(1).right)
)lua";
  // The size check below allows for 735 samples of 2 bytes in each of the 40 frames: 44 + 58800 -
  // 2000 gives 56844 bytes that the file must exceed. The slack of 2000 bytes is a little more
  // than one frame's 1470. If no file was written, file_size throws and the test fails there.
  const ProgramRun result = run({"--input", pads, "--script", script("pads.lua", text), "--wav",
                                 file("run.wav"), ORVANDINE_DEMO});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(lines(result.out), std::vector<std::string>{"140\ttrue"});
  // 40 frames of sound after the 44-byte header.
  EXPECT_GT(fs::file_size(file("run.wav")), 44u + 40u * 735u * 2u - 2000u);
}

// Saves the same moment twice, once in memory and once in slot 7, and compares the 2 KiB of CPU
// RAM after each load with a copy taken when the states were saved.
TEST_F(ScriptRunTest, AStateComesBackWholeFromMemoryAndFromItsSlot) {
  const std::string name = "state_" + std::to_string(getpid());
  const std::string image = file(name + ".nes");
  fs::copy_file(ORVANDINE_DEMO, image);
  const fs::path states = fs::path(ORVANDINE_RUNNER).parent_path() / "states";
  cleanup.push_back((states / (name + ".ss7.orv")).string());
  // The steps build on one another. The "changed" line proves that the RAM really moved on,
  // without which the later comparisons would pass even if loading did nothing. Left is set again
  // in each turn because joypad.set lasts one frame. Five more frames run before the second load,
  // which goes through a newly created state for slot 7 and not the object that was saved.
  const std::string text = R"lua(
for i = 1, 20 do emu.frameadvance() end
local kept, slot = savestate.create(), savestate.create(7)
savestate.save(kept)
savestate.save(slot)
savestate.persist(slot)
local ram = memory.readbyterange(0, 0x800)
for i = 1, 20 do joypad.set(1, {left = true}) emu.frameadvance() end
print("changed", memory.readbyterange(0, 0x800) ~= ram)
print("loaded", savestate.load(kept), memory.readbyterange(0, 0x800) == ram)
for i = 1, 5 do emu.frameadvance() end
print("from the file", savestate.load(savestate.create(7)), memory.readbyterange(0, 0x800) == ram)
)lua";
  const ProgramRun result = run({"--script", script("state.lua", text), image});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(lines(result.out), (std::vector<std::string>{"changed\ttrue", "loaded\ttrue\ttrue",
                                                         "from the file\ttrue\ttrue"}));
  // cleanup.back() is the slot 7 file listed above. It has to be checked here, since TearDown
  // deletes it.
  EXPECT_TRUE(fs::exists(cleanup.back()));
}

TEST_F(ScriptRunTest, TheScriptsEndIsTheRunsEnd) {
  // One way for a run to end, with what the runner must report for it. Each case is a run of its
  // own.
  struct Case {
    const char* name;
    // The Lua source, or null for a script file that does not exist.
    const char* text;
    std::vector<std::string> options;
    int status;
    // The frame count the runner must print in its "frames=" line, also when the script failed or
    // could not be opened.
    int frames;
    // An empty text is a check too: standard error must then be empty.
    const char* error;  // what standard error says, a regular expression
  };
  const Case cases[] = {
      {"returns", "emu.frameadvance() emu.frameadvance()", {}, 0, 2, ""},
      {"returns leaving callbacks",
       "memory.registerwrite(0, print) emu.frameadvance()",
       {},
       0,
       1,
       ""},
      {"exit code", "emu.frameadvance()\nemu.exit(5)", {}, 5, 1, ""},
      {"os.exit", "os.exit(3)", {}, 3, 0, ""},
      {"frames reached", "while true do emu.frameadvance() end", {"--frames", "7"}, 0, 7, ""},
      {"Lua error",
       "emu.frameadvance()\n\nlocal t = nil\nprint(t.x)",
       {},
       2,
       1,
       R"(script: .*/end\.lua:4: attempt to index a nil value \(local 't'\))"},
      {"error in a callback",
       "emu.registerafter(function() error('late') end)\nemu.frameadvance()",
       {},
       2,
       1,
       R"(script: .*/end\.lua:1: late)"},
      {"error in the exit function",
       "emu.registerexit(function() error('at the end') end)",
       {},
       2,
       0,
       R"(^script: .*/end\.lua:1: at the end\n$)"},
      {"cannot open", nullptr, {}, 2, 0, R"(script: cannot open .*missing\.lua)"},
      {"endless loop",
       "emu.frameadvance()\nlocal n = 0\nwhile true do n = n + 1 end",
       {},
       2,
       1,
       R"(script: .*/end\.lua:3: the script ran for a second without giving the frame back)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> arguments = c.options;
    // The script is written here, while the arguments are put together, and replaces the end.lua
    // of the case before. For a null text nothing is written and the path leads to a file that is
    // not there.
    arguments.insert(
        arguments.end(),
        {"--script", c.text ? script("end.lua", c.text) : file("missing.lua"), ORVANDINE_DEMO});
    const ProgramRun result = run(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    // The space after the number is part of the search: without it, "frames=1" would also be found
    // in "frames=10".
    EXPECT_NE(result.out.find("frames=" + std::to_string(c.frames) + " "), std::string::npos)
        << result.out;
    if (*c.error)
      EXPECT_TRUE(std::regex_search(result.err, std::regex(c.error))) << result.err;
    else
      EXPECT_EQ(result.err, "");
  }
}

// A pipe nobody writes to where the script should be is refused at once.
TEST_F(ScriptRunTest, AScriptThatIsAPipeIsRefusedWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until some program opens it for writing. Nobody
  // does so here, so the runner has to notice what kind of file it is before it reads.
  const Fifo pipe(file("script.lua"));
  ASSERT_TRUE(pipe.made());
  // The steady clock does not jump when the system time is set, so the limit of three seconds
  // measures the run alone, including the start of the runner.
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun result = run({"--script", pipe.path(), ORVANDINE_DEMO});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(result.status, 2) << result.err;
  // The message must name the path and the reason, so that a user can tell a pipe from a missing
  // file.
  EXPECT_NE(result.err.find("cannot open " + pipe.path() + ": it is a pipe (FIFO)"),
            std::string::npos)
      << result.err;
}

TEST_F(ScriptRunTest, DrawingGoesIntoTheScreenshotAloneAndOnlyWhenAsked) {
  // The box spans the corners (0, 0) to (255, 239), the whole 256 by 240 picture, so the two
  // screenshots cannot look alike by chance. It is drawn after the last frame advance, so the
  // drawing has to reach the screenshot though the script asks for no further frame.
  const std::string text = R"lua(
for i = 1, 10 do emu.frameadvance() end
gui.box(0, 0, 255, 239, "red", "red")
)lua";
  const std::string lua = script("draw.lua", text);
  const ProgramRun plain =
      run({"--script", lua, "--screenshot", file("plain.png"), ORVANDINE_DEMO});
  // The same as the plain run but for --script-draws and the name of the picture, so a difference
  // between the pictures comes from that option.
  const ProgramRun drawn =
      run({"--script", lua, "--script-draws", "--screenshot", file("drawn.png"), ORVANDINE_DEMO});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  // The frame's CRC is the same; the screenshots are not.
  const std::regex crc("crc=([0-9A-F]{8})");
  // An smatch keeps iterators into the searched string and no copy of it, so plain and drawn must
  // stay alive and unchanged until the two values have been compared. The searches are assertions
  // because two failed matches would compare as equal empty texts.
  std::smatch plainCrc, drawnCrc;
  ASSERT_TRUE(std::regex_search(plain.out, plainCrc, crc));
  ASSERT_TRUE(std::regex_search(drawn.out, drawnCrc, crc));
  EXPECT_EQ(plainCrc[1], drawnCrc[1]);
  EXPECT_NE(readFileBytes(file("plain.png")), readFileBytes(file("drawn.png")));
}

// The shared accuracy tests as the classic machine runs them today.
TEST_F(ScriptRunTest, UntilResultFollowsTheTestProgramsProtocol) {
  // A test image with what the runner must make of its result. The status is 0 for a pass, 1 for
  // the program's own failure "Failed #3", and 4 when no result came within the given frames.
  struct Case {
    const char* image;
    std::vector<std::string> options;
    int status;
    const char* text;  // what the program printed, found on standard output
    // Whether the runner must press Reset during the run, which it reports on standard error.
    bool resetPressed;
  };
  // The ppu_open_bus row pins a failing result, so a change to the machine that alters the outcome
  // shows up here and the row has to follow it. The last row runs the first image again with five
  // frames, too few for it to finish; its empty text is found in any output and so checks nothing.
  const Case cases[] = {
      {"instr_test-v5/rom_singles/01-basics.nes", {}, 0, "01-basics\n\nPassed", false},
      {"ppu_open_bus/ppu_open_bus.nes", {}, 1, "Failed #3", false},
      {"apu_reset/4015_cleared.nes", {}, 0, "4015_cleared\n\nPassed", true},
      {"instr_test-v5/rom_singles/01-basics.nes", {"--frames", "5"}, 4, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    const std::string image = sharedRom(std::string("accuracy/") + c.image);
    // The skip leaves the whole test and not just this case: one missing image also drops the
    // cases after it. Failures already recorded for earlier cases still count.
    if (image.empty() || !fs::exists(image)) GTEST_SKIP() << "no shared accuracy test images";
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--until-result", image});
    const ProgramRun result = run(arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_NE(result.out.find(c.text), std::string::npos) << result.out;
    // Compares two truth values, so the check works both ways: the message must be there when a
    // reset is expected and must be absent when it is not.
    EXPECT_EQ(result.err.find("Reset pressed") != std::string::npos, c.resetPressed) << result.err;
    // The number 5 in the message comes from the --frames option of the last case. Another case
    // with status 4 would need the same limit, or this text would have to be built from its
    // options.
    if (c.status == 4)
      EXPECT_NE(result.err.find("no result at $6000 after 5 frames"), std::string::npos);
  }
}

}  // namespace
