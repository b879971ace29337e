/*
 * Runs one script at a time for the desktop and keeps what its window shows: output lines, path
 * and status. The engine calls back into DesktopScript, which passes requests on to the machine
 * and the platform and collects text. Each added line calls the listener, and so do starting,
 * stopping and clearing. The session object is made on first use and lasts until
 * resetScriptSession.
 */
#include "app/script_session.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/shell.h"
#include "app/time_tools.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "platform/platform.h"
#include "script/script_engine.h"

std::vector<std::string> recentScripts;

namespace {

// The most lines kept at once; older ones are dropped from the front.
constexpr size_t outputLines = 5000;

// input.get()'s names of the keys, by scan code.
struct KeyName {
  int scanCode;
  const char* name;
};

// Some names stand for two scan codes: 42 and 54 are both "shift", 29 and 157 "control", 56 and
// 184 "alt".
constexpr KeyName keyNames[] = {
    {1, "escape"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "minus"},
    {13, "plus"},
    {14, "backspace"},
    {15, "tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {25, "P"},
    {26, "leftbracket"},
    {27, "rightbracket"},
    {28, "enter"},
    {29, "control"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {39, "semicolon"},
    {40, "quote"},
    {41, "tilde"},
    {42, "shift"},
    {43, "backslash"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, "comma"},
    {52, "period"},
    {53, "slash"},
    {54, "shift"},
    {56, "alt"},
    {57, "space"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {87, "F11"},
    {88, "F12"},
    {157, "control"},
    {184, "alt"},
    {199, "home"},
    {200, "up"},
    {201, "pageup"},
    {203, "left"},
    {205, "right"},
    {207, "end"},
    {208, "down"},
    {209, "pagedown"},
    {210, "insert"},
    {211, "delete"},
};

// The engine's host and the record of its script in one object. It hands itself to the engine by
// reference, so it must stay at one address, which the unique_ptr below ensures.
class DesktopScript : public ScriptHost {
 public:
  DesktopScript() : engine(*this) {}

  void print(const std::string& line) override { add(line); }
  void message(const std::string& text) override { showNotice(text); }
  // Takes effect through the flag at once, while unpause has to go through the message queue.
  void pause() override { machine.running = false; }
  // Run from the main window's queue: the script runs inside a frame.
  void unpause() override {
    if (!machine.running) platform().postMessage(mainWindow(), WindowMessage{msgCommand, cmdRun});
  }
  bool paused() override { return !machine.running; }
  // There are two speeds only: every mode but "normal" asks for fast forward.
  void setSpeed(const std::string& mode) override { scriptAsksFastForward = mode != "normal"; }

  InputState input() override {
    InputState state;
    // A name is added once even when both of its keys are down: left and right shift together give
    // a single "shift".
    for (const KeyName& key : keyNames)
      if (keyDownAtLastPoll(key.scanCode) &&
          std::find(state.keys.begin(), state.keys.end(), key.name) == state.keys.end())
        state.keys.emplace_back(key.name);
    Platform::MouseOverPicture mouse;
    if (platform().mouseOverPicture(mouse)) {
      state.hasMouse = true;
      state.mouseX = mouse.x;
      state.mouseY = mouse.y;
      state.leftButton = mouse.left;
      state.rightButton = mouse.right;
    }
    return state;
  }

  void canvasChanged(const GuiCanvas& canvas) override {
    // An empty canvas is passed on as null, the same value scriptEnded uses to take the overlay
    // away.
    platform().showOverlay(canvas.empty() ? nullptr : canvas.pixels().data());
  }

  // The overlay and the fast-forward request belong to the script, so they are withdrawn before
  // the closing line is added. That line depends on the engine's status, which must therefore be
  // final when this is called.
  void scriptEnded() override {
    platform().showOverlay(nullptr);
    scriptAsksFastForward = false;
    switch (engine.status()) {
      case ScriptStatus::failed:
        add(engine.error());
        break;
      case ScriptStatus::exited:
        add("The script ended with emu.exit(" + std::to_string(engine.exitCode()) + ").");
        break;
      case ScriptStatus::stopped:
        add("The script was stopped.");
        break;
      default:
        add("The script has finished.");
        break;
    }
  }

  void add(const std::string& line) {
    output.push_back(line);
    ++total;
    // The total is not lowered here, so total minus output.size() is the number of lines dropped:
    // after 5003 lines, 5000 remain and the difference is 3.
    if (output.size() > outputLines) output.erase(output.begin());
    tell();
  }
  void tell() {
    if (listener) listener();
  }

  std::vector<std::string> output;
  uint64_t total = 0;
  std::string path;
  void (*listener)() = nullptr;
  // Last, so that it goes first: a script that ends tells what is above.
  ScriptEngine engine;
};

// Null until session() is first called. Functions that only stop or ask for the state test it
// directly, so they don't create an engine just to find nothing running.
std::unique_ptr<DesktopScript> desktop;

DesktopScript& session() {
  if (!desktop) desktop = std::make_unique<DesktopScript>();
  return *desktop;
}

std::string settingKey(int index) { return "RecentScripts/" + std::to_string(index + 1); }

void remember(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Made absolute and normalized so that one script reached by two spellings takes one place; if
  // that fails, the path is kept as given.
  const std::string kept = error ? path : absolute.lexically_normal().string();
  recentScripts.erase(std::remove(recentScripts.begin(), recentScripts.end(), kept),
                      recentScripts.end());
  recentScripts.insert(recentScripts.begin(), kept);
  if (recentScripts.size() > recentScriptCount) recentScripts.resize(recentScriptCount);
}

}  // namespace

bool runScript(const std::string& path) {
  DesktopScript& s = session();
  // The old script ends before the path and output change, so any closing line it adds stands
  // above the new "Running" line.
  s.engine.stop();
  // From restartScript, the argument is this very string. Assigning it to itself is harmless, but
  // clearing s.path first would empty the argument too.
  s.path = path;
  remember(path);
  s.add("Running " + path);
  const bool started = s.engine.start(path);
  // The line added above was told before the start; this call lets the listener see the status
  // that start() left, even if it printed nothing.
  s.tell();
  return started;
}

void stopScript() {
  if (!desktop) return;
  desktop->engine.stop();
  desktop->tell();
}

void restartScript() {
  if (desktop && !desktop->path.empty()) runScript(desktop->path);
}

bool scriptRunning() { return desktop && desktop->engine.active(); }

// The reference is into the session, so it is valid only until resetScriptSession.
const std::string& scriptPath() { return session().path; }

std::string scriptStatusText() {
  if (!desktop || desktop->path.empty()) return "No script has run yet.";
  const ScriptEngine& engine = desktop->engine;
  switch (engine.status()) {
    case ScriptStatus::running:
      // The engine still counts as running after the main part has returned, as long as registered
      // functions remain to be called.
      if (engine.mainReturned()) return "Running in its registered functions.";
      return machine.running ? "Running." : "Running: waiting for frames (F1 runs the machine).";
    case ScriptStatus::finished:
      return "Finished.";
    case ScriptStatus::exited:
      return "Ended with emu.exit(" + std::to_string(engine.exitCode()) + ").";
    case ScriptStatus::failed:
      return "Stopped by an error: " + engine.error();
    case ScriptStatus::stopped:
      return "Stopped.";
    case ScriptStatus::idle:
      break;
  }
  return "";
}

const std::vector<std::string>& scriptOutput() { return session().output; }

uint64_t scriptOutputTotal() { return session().total; }

void clearScriptOutput() {
  session().output.clear();
  // Lines and total go to zero together, which keeps their difference equal to the number of
  // dropped lines.
  session().total = 0;
  session().tell();
}

void setScriptListener(void (*listener)()) { session().listener = listener; }

void takeRecentScripts() {
  recentScripts.clear();
  for (int i = 0; i < recentScriptCount; ++i) {
    const std::string path = platform().setting(settingKey(i));
    // Blank slots and repeats are skipped, so the list closes up over gaps.
    if (!path.empty() &&
        std::find(recentScripts.begin(), recentScripts.end(), path) == recentScripts.end())
      recentScripts.push_back(path);
  }
}

void keepRecentScripts() {
  // Slots past the end are blanked, or scripts no longer listed would return at the next start.
  for (int i = 0; i < recentScriptCount; ++i)
    platform().setSetting(settingKey(i),
                          i < static_cast<int>(recentScripts.size()) ? recentScripts[i] : "");
}

void endScriptSession() {
  // The session itself stays, so its output and path can still be read.
  if (desktop) desktop->engine.stop();
}

void resetScriptSession() {
  // Destroying the engine can still end a script and add a line; with the listener gone, no window
  // is called during that.
  if (desktop) desktop->listener = nullptr;
  desktop.reset();
  recentScripts.clear();
}
