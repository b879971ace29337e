// The engine's Lua side, shared by the engine and the files that define the
// script libraries: the Lua states, the script's callbacks, and the helpers
// that run Lua code under the engine's rules.
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/machine_observers.h"
#include "script/script_engine.h"

struct MemoryCallback;

struct ScriptEngine::State {
  ScriptEngine& engine;
  ScriptHost& host;
  lua_State* lua = nullptr;     // the main state, which runs the callbacks
  lua_State* thread = nullptr;  // the coroutine of the script's main chunk
  int threadReference = LUA_NOREF;
  bool waitingForFrame = false;
  bool mainReturned = false;
  // Set while a callback runs inside a frame (a memory callback): what would
  // change the machine under the running CPU is refused then.
  bool inFrame = false;
  bool exitAsked = false;
  // When Lua was last entered, for the endless-loop check.
  std::chrono::steady_clock::time_point enteredAt;

  // Registry references of the registered functions, LUA_NOREF when none.
  int beforeFrame = LUA_NOREF;
  int afterFrame = LUA_NOREF;
  int onExit = LUA_NOREF;
  int guiDraw = LUA_NOREF;
  std::vector<std::unique_ptr<MemoryCallback>> memoryCallbacks;
  int frameObserver = 0;

  State(ScriptEngine& engine, ScriptHost& host) : engine(engine), host(host) {}
  ~State();
};

using ScriptState = ScriptEngine::State;

struct MemoryCallback {
  ScriptState* state;
  CpuAccess access;
  uint16_t address;  // the first of its addresses
  int function;      // registry reference
  int observer;      // its CPU observer
};

ScriptState& scriptState(lua_State* lua);

// Calls the function on the top of the main state's stack with `arguments`
// below it, under the loop limit; a failure ends the script. True when it ran.
bool callScriptFunction(ScriptState& state, int arguments);
// Calls a registered function (registry reference) with no arguments.
bool callRegistered(ScriptState& state, int reference);
// Whether anything keeps the script alive after its main chunk returned.
bool hasCallbacks(const ScriptState& state);
void removeMemoryCallbacks(ScriptState& state);

GuiCanvas& scriptCanvas(ScriptState& state);
// emu.exit(code): the script ends with the code once Lua has unwound.
void setScriptExitCode(ScriptState& state, int code);

// Errors for the library functions.
[[noreturn]] void refuseInFrame(lua_State* lua, const char* function);

// The library tables, each defined in a file of its own.
void openEmuLibrary(lua_State* lua);
void openMemoryLibraries(lua_State* lua);  // memory, rom, ppu
void openJoypadLibrary(lua_State* lua);
void openSavestateLibrary(lua_State* lua);
void openGuiLibrary(lua_State* lua);
void openBitLibrary(lua_State* lua);
void openInputLibrary(lua_State* lua);

// emu.exit(): raises this as the error object to unwind the script.
void* exitSentinel();
// A colour argument: a name, "#RRGGBB[AA]" or a number 0xRRGGBBAA.
Rgba checkColour(lua_State* lua, int argument);
Rgba optColour(lua_State* lua, int argument, Rgba fallback);
// An integer argument within [low, high].
lua_Integer checkInteger(lua_State* lua, int argument, lua_Integer low, lua_Integer high);
// Registers functions as fields of a new global table.
void newLibrary(lua_State* lua, const char* name, const luaL_Reg* functions);
