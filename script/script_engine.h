// Lua scripts with the functions the common emulator scripts call (emu,
// memory, rom, ppu, joypad, savestate, gui, input, bit). One script runs at
// a time. Its main chunk runs as a coroutine: emu.frameadvance() gives the
// frame back to the machine, and the engine resumes the script when that
// frame has ended. The engine reaches the machine through its one interface
// and the program around it through a ScriptHost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/gui_canvas.h"

// What the program running the script offers it.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // print() and emu.print(): one line of the script's output.
  virtual void print(const std::string& line) = 0;
  // emu.message(): a short notice over the picture.
  virtual void message(const std::string& text) = 0;
  // emu.pause() / emu.unpause() / emu.paused().
  virtual void pause() = 0;
  virtual void unpause() = 0;
  virtual bool paused() = 0;
  // emu.speedmode(): "normal", "turbo" or "maximum".
  virtual void setSpeed(const std::string& mode) = 0;
  // input.get(): the keys held ("A", "shift", ...) and the mouse over the
  // picture; nothing where there is no keyboard.
  struct InputState {
    std::vector<std::string> keys;
    bool hasMouse = false;
    int mouseX = 0, mouseY = 0;
    bool leftButton = false, rightButton = false;
  };
  virtual InputState input() { return {}; }
  // The script drew something new for the frame.
  virtual void canvasChanged(const GuiCanvas&) {}
  // The script ended (returned, called emu.exit, failed, was stopped, or
  // could not be loaded).
  virtual void scriptEnded() {}
};

enum class ScriptStatus {
  idle,      // nothing loaded
  running,   // waiting for the next frame, or kept alive by its callbacks
  finished,  // the main chunk returned and nothing is registered
  exited,    // emu.exit()
  failed,    // a Lua error, or an endless loop
  stopped,   // stopped from outside
};

class ScriptEngine {
 public:
  explicit ScriptEngine(ScriptHost& host);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Loads the file and runs it up to its first frameadvance. False when it
  // could not be loaded or failed at once (see error()).
  bool start(const std::string& path);
  // Ends the script: its exit functions run, its callbacks go.
  void stop();

  ScriptStatus status() const { return status_; }
  bool active() const { return status_ == ScriptStatus::running; }
  // Whether the main chunk has returned (the script may live on in its callbacks).
  bool mainReturned() const;
  // "FILE:LINE: message" for a failed script.
  const std::string& error() const { return error_; }
  int exitCode() const { return exitCode_; }
  const std::string& path() const { return path_; }
  const GuiCanvas& canvas() const { return canvas_; }

  // How long a script may run without giving the frame back.
  static constexpr int loopLimitMs = 1000;

  struct State;  // the Lua side, shared with the library files

 private:
  ScriptHost& host_;
  std::unique_ptr<State> state_;
  ScriptStatus status_ = ScriptStatus::idle;
  std::string error_;
  int exitCode_ = 0;
  std::string path_;
  GuiCanvas canvas_;

  friend struct ScriptEngineAccess;
};
