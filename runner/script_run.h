// --script: a Lua script drives the run. Its output goes to standard output;
// the run ends when the script does.
#pragma once

#include <string>

#include "script/script_engine.h"

class RunnerScript : public ScriptHost {
 public:
  RunnerScript() : engine_(*this) {}

  // False when the script could not be loaded or failed before its first frame.
  bool start(const std::string& path) { return engine_.start(path); }
  // Whether the script still wants frames: its main chunk runs on. A script
  // ends the run when that returns, whatever callbacks it left behind.
  bool active() const { return engine_.active() && !engine_.mainReturned(); }
  // Ends a script the run outlived (--frames reached).
  void stop() { engine_.stop(); }
  const ScriptEngine& engine() const { return engine_; }
  // The exit status the script asks for: its emu.exit code, 2 when it
  // failed (and the error is printed as "script: FILE:LINE: message").
  int exitStatus() const;
  bool failed() const { return engine_.status() == ScriptStatus::failed; }
  bool exited() const { return engine_.status() == ScriptStatus::exited; }

  void print(const std::string& line) override;
  void message(const std::string& text) override;
  // There is nobody to unpause a headless run: the flag is kept, frames go on.
  void pause() override { paused_ = true; }
  void unpause() override { paused_ = false; }
  bool paused() override { return paused_; }
  // The run is as fast as it can be already (or real time with --realtime).
  void setSpeed(const std::string&) override {}

 private:
  ScriptEngine engine_;
  bool paused_ = false;
};

constexpr int exitScriptFailed = 2;
