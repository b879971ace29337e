#include "script/script_engine.h"

extern "C" {
#include <lualib.h>
}

#include <cstdlib>
#include <utility>

#include "core/input_file.h"
#include "core/machine_observers.h"
#include "input/pads.h"
#include "script/script_state.h"

namespace {

constexpr int hookInstructions = 10000;
// Far more than any script a person writes.
constexpr uint64_t largestScriptBytes = uint64_t{16} << 20;

// Where the running Lua code stands, "FILE:LINE: ", for messages of the engine's own.
std::string whereRunning(lua_State* lua) {
  lua_Debug ar;
  for (int level = 0; lua_getstack(lua, level, &ar); ++level) {
    lua_getinfo(lua, "Sl", &ar);
    if (ar.currentline > 0)
      return std::string(ar.short_src) + ":" + std::to_string(ar.currentline) + ": ";
  }
  return "";
}

// Every few thousand instructions: a script that has not given the frame
// back for a second is stopped.
void loopHook(lua_State* lua, lua_Debug*) {
  ScriptState& state = scriptState(lua);
  const auto ran = std::chrono::steady_clock::now() - state.enteredAt;
  if (ran < std::chrono::milliseconds(ScriptEngine::loopLimitMs)) return;
  {
    // Gone before lua_error, which unwinds without destructors.
    const std::string message = whereRunning(lua) +
                                "the script ran for a second without giving the frame back "
                                "(emu.frameadvance), so it was stopped";
    lua_pushlstring(lua, message.data(), message.size());
  }
  lua_error(lua);
}

void notifyFrame(void* context, FrameEvent event);

}  // namespace

// ---- the helpers of the library files ----

ScriptState& scriptState(lua_State* lua) {
  return **static_cast<ScriptState**>(lua_getextraspace(lua));
}

void* exitSentinel() {
  static char sentinel;
  return &sentinel;
}

bool hasCallbacks(const ScriptState& state) {
  return state.beforeFrame != LUA_NOREF || state.afterFrame != LUA_NOREF ||
         state.guiDraw != LUA_NOREF || !state.memoryCallbacks.empty();
}

void removeMemoryCallbacks(ScriptState& state) {
  for (const auto& callback : state.memoryCallbacks) {
    removeCpuObserver(callback->observer);
    luaL_unref(state.lua, LUA_REGISTRYINDEX, callback->function);
  }
  state.memoryCallbacks.clear();
}

ScriptState::~State() {
  if (frameObserver) removeFrameObserver(frameObserver);
  if (lua) {
    removeMemoryCallbacks(*this);
    lua_close(lua);
  }
}

namespace {

// How a run of Lua code ended, as lua_resume or lua_pcall report it.
void afterLuaError(ScriptState& state, lua_State* where);

}  // namespace

bool callScriptFunction(ScriptState& state, int arguments) {
  if (!state.engine.active()) {
    lua_pop(state.lua, arguments + 1);
    return false;
  }
  state.enteredAt = std::chrono::steady_clock::now();
  if (lua_pcall(state.lua, arguments, 0, 0) == LUA_OK && !state.exitAsked) return true;
  afterLuaError(state, state.lua);
  return false;
}

bool callRegistered(ScriptState& state, int reference) {
  if (reference == LUA_NOREF) return false;
  lua_rawgeti(state.lua, LUA_REGISTRYINDEX, reference);
  return callScriptFunction(state, 0);
}

[[noreturn]] void refuseInFrame(lua_State* lua, const char* function) {
  luaL_error(lua, "%s cannot be called from a memory callback", function);
  std::abort();  // luaL_error does not return
}

void newLibrary(lua_State* lua, const char* name, const luaL_Reg* functions) {
  lua_newtable(lua);
  luaL_setfuncs(lua, functions, 0);
  lua_setglobal(lua, name);
}

lua_Integer checkInteger(lua_State* lua, int argument, lua_Integer low, lua_Integer high) {
  const lua_Integer value = luaL_checkinteger(lua, argument);
  luaL_argcheck(lua, value >= low && value <= high, argument, "value out of range");
  return value;
}

Rgba checkColour(lua_State* lua, int argument) {
  if (lua_type(lua, argument) == LUA_TNUMBER)
    return static_cast<Rgba>(checkInteger(lua, argument, 0, 0xFFFFFFFF));
  Rgba colour = 0;
  if (!parseColour(luaL_checkstring(lua, argument), colour))
    luaL_argerror(lua, argument, "not a colour (a name, \"#RRGGBB[AA]\" or 0xRRGGBBAA)");
  return colour;
}

Rgba optColour(lua_State* lua, int argument, Rgba fallback) {
  return lua_isnoneornil(lua, argument) ? fallback : checkColour(lua, argument);
}

// ---- the engine ----

struct ScriptEngineAccess {
  static void ended(ScriptEngine& engine, ScriptStatus status, const std::string& error) {
    ScriptState& state = *engine.state_;
    if (engine.status_ != ScriptStatus::running) return;
    engine.status_ = status;
    engine.error_ = error;
    // The exit function runs once, and only for a script that did not fail.
    if (status != ScriptStatus::failed && state.onExit != LUA_NOREF) {
      const int onExit = std::exchange(state.onExit, LUA_NOREF);
      engine.status_ = ScriptStatus::running;
      callRegistered(state, onExit);
      // An exit function that failed has ended the script with its error.
      if (engine.status_ != ScriptStatus::running) return;
      engine.status_ = status;
    }
    removeMemoryCallbacks(state);
    clearPadOverride();
    // The last drawing stays in the canvas (a screenshot may show it); the
    // host takes it off the picture.
    engine.host_.scriptEnded();
  }
  static GuiCanvas& canvas(ScriptEngine& engine) { return engine.canvas_; }
  static void setExitCode(ScriptEngine& engine, int code) { engine.exitCode_ = code; }
};

GuiCanvas& scriptCanvas(ScriptState& state) { return ScriptEngineAccess::canvas(state.engine); }

void setScriptExitCode(ScriptState& state, int code) {
  ScriptEngineAccess::setExitCode(state.engine, code);
  state.exitAsked = true;
}

namespace {

void afterLuaError(ScriptState& state, lua_State* where) {
  if (state.exitAsked) {
    lua_pop(where, 1);
    ScriptEngineAccess::ended(state.engine, ScriptStatus::exited, "");
    return;
  }
  const char* text = lua_tostring(where, -1);
  std::string message = text ? text : "the script failed with an error that is not a text";
  lua_pop(where, 1);
  ScriptEngineAccess::ended(state.engine, ScriptStatus::failed, message);
}

// Runs the main chunk on until it gives the frame back or ends.
void resumeMain(ScriptState& state) {
  state.waitingForFrame = false;
  state.enteredAt = std::chrono::steady_clock::now();
  int results = 0;
  const int status = lua_resume(state.thread, state.lua, 0, &results);
  if (status == LUA_YIELD && !state.exitAsked) {
    lua_pop(state.thread, results);
    state.waitingForFrame = true;
  } else if (status == LUA_OK && !state.exitAsked) {
    lua_pop(state.thread, results);
    state.mainReturned = true;
    if (!hasCallbacks(state)) ScriptEngineAccess::ended(state.engine, ScriptStatus::finished, "");
  } else {
    afterLuaError(state, state.thread);
  }
}

void notifyFrame(void* context, FrameEvent event) {
  ScriptState& state = *static_cast<ScriptState*>(context);
  if (!state.engine.active()) return;
  if (event == FrameEvent::starting) {
    callRegistered(state, state.beforeFrame);
    return;
  }
  // joypad.set holds for one frame: this one.
  clearPadOverride();
  GuiCanvas& canvas = scriptCanvas(state);
  canvas.clear();
  callRegistered(state, state.afterFrame);
  callRegistered(state, state.guiDraw);
  if (state.waitingForFrame && state.engine.active()) resumeMain(state);
  if (state.engine.active()) state.host.canvasChanged(canvas);
}

}  // namespace

ScriptEngine::ScriptEngine(ScriptHost& host) : host_(host) {}

ScriptEngine::~ScriptEngine() { stop(); }

bool ScriptEngine::start(const std::string& path) {
  stop();
  state_ = std::make_unique<State>(*this, host_);
  path_ = path;
  error_.clear();
  exitCode_ = 0;
  auto fail = [this](std::string message) {
    status_ = ScriptStatus::failed;
    error_ = std::move(message);
    state_.reset();
    host_.scriptEnded();
    return false;
  };
  State& state = *state_;
  state.lua = luaL_newstate();
  if (!state.lua) return fail(path + ": not enough memory for a Lua state");
  *static_cast<State**>(lua_getextraspace(state.lua)) = &state;
  luaL_openlibs(state.lua);
  openEmuLibrary(state.lua);
  openMemoryLibraries(state.lua);
  openJoypadLibrary(state.lua);
  openSavestateLibrary(state.lua);
  openGuiLibrary(state.lua);
  openBitLibrary(state.lua);
  openInputLibrary(state.lua);
  lua_sethook(state.lua, loopHook, LUA_MASKCOUNT, hookInstructions);

  // Source text only: a precompiled chunk can crash the Lua machine. Only a
  // regular file is read: a pipe or device in its place would hold the run.
  std::string source, problem;
  if (!readRegularFile(path, largestScriptBytes, source, problem))
    return fail("cannot open " + path + ": " + problem);
  if (luaL_loadbufferx(state.lua, source.data(), source.size(), ("@" + path).c_str(), "t") !=
      LUA_OK)
    return fail(lua_tostring(state.lua, -1));
  state.thread = lua_newthread(state.lua);
  lua_sethook(state.thread, loopHook, LUA_MASKCOUNT, hookInstructions);
  // The registry keeps the thread; the chunk moves onto it.
  lua_insert(state.lua, -2);
  lua_xmove(state.lua, state.thread, 1);
  state.threadReference = luaL_ref(state.lua, LUA_REGISTRYINDEX);
  state.frameObserver = addFrameObserver(notifyFrame, &state);
  status_ = ScriptStatus::running;
  resumeMain(state);
  if (active()) host_.canvasChanged(canvas_);
  return status_ == ScriptStatus::running || status_ == ScriptStatus::finished ||
         status_ == ScriptStatus::exited;
}

bool ScriptEngine::mainReturned() const { return !state_ || state_->mainReturned; }

void ScriptEngine::stop() {
  if (!state_) return;
  if (status_ == ScriptStatus::running) ScriptEngineAccess::ended(*this, ScriptStatus::stopped, "");
  state_.reset();
}
