// The emu library: frames, counts, run control, output, the registered
// functions around every frame, and the end of the script.
#include <string>

#include "cart/side_file_path.h"
#include "core/machine_interface.h"
#include "script/script_state.h"

namespace {

// Yields the script's main thread to whatever resumed it. In a coroutine the script made itself,
// the yield would only return to the script's own resume call, so any other thread is refused.
int frameadvance(lua_State* lua) {
  ScriptState& state = scriptState(lua);
  if (lua != state.thread || !lua_isyieldable(lua))
    return luaL_error(lua, "emu.frameadvance can only be called from the script's main body");
  return lua_yield(lua, 0);
}

int framecount(lua_State* lua) {
  lua_pushinteger(lua, frameCounts.frames);
  return 1;
}

int lagcount(lua_State* lua) {
  lua_pushinteger(lua, frameCounts.lagFrames);
  return 1;
}

int lagged(lua_State* lua) {
  lua_pushboolean(lua, frameCounts.lastFrameLagged);
  return 1;
}

int pause(lua_State* lua) {
  scriptState(lua).host.pause();
  return 0;
}

int unpause(lua_State* lua) {
  scriptState(lua).host.unpause();
  return 0;
}

int paused(lua_State* lua) {
  lua_pushboolean(lua, scriptState(lua).host.paused());
  return 1;
}

// Like softreset, checks inFrame before the machine is touched.
int poweron(lua_State* lua) {
  if (scriptState(lua).inFrame) refuseInFrame(lua, "emu.poweron");
  powerOnMachine();
  return 0;
}

int softreset(lua_State* lua) {
  if (scriptState(lua).inFrame) refuseInFrame(lua, "emu.softreset");
  resetMachine();
  return 0;
}

int speedmode(lua_State* lua) {
  static const char* const modes[] = {"normal", "turbo", "maximum", nullptr};
  // No default is given, so a missing or unknown mode raises a Lua error and the index is always a
  // valid one.
  const int mode = luaL_checkoption(lua, 1, nullptr, modes);
  scriptState(lua).host.setSpeed(modes[mode]);
  return 0;
}

int message(lua_State* lua) {
  // An explicit nil passes and is shown as text; only a missing argument is an error.
  luaL_checkany(lua, 1);
  const char* text = luaL_tolstring(lua, 1, nullptr);
  scriptState(lua).host.message(text);
  return 0;
}

// print and emu.print: the arguments as tostring shows them, between tabs.
int print(lua_State* lua) {
  const int count = lua_gettop(lua);
  luaL_Buffer line;
  luaL_buffinit(lua, &line);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) luaL_addchar(&line, '\t');
    luaL_tolstring(lua, i, nullptr);
    // Takes the converted string off the stack again. The buffer may keep data on the stack
    // itself, so pushes and pops must balance between its calls.
    luaL_addvalue(&line);
  }
  luaL_pushresult(&line);
  // The string stays on the stack during the call, which keeps its pointer valid.
  scriptState(lua).host.print(lua_tostring(lua, -1));
  return 0;
}

int getdir(lua_State* lua) {
  std::string folder = executableFolder();
  // "/opt/games/" becomes "/opt/games", but a lone "/" is kept.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  lua_pushlstring(lua, folder.data(), folder.size());
  return 1;
}

// Keeps `function` (or forgets it for nil) in the registry slot `reference`.
int keepFunction(lua_State* lua, int& reference) {
  // Checked before the old reference is released, so a wrong or missing argument leaves the
  // earlier function registered.
  if (!lua_isnil(lua, 1)) luaL_checktype(lua, 1, LUA_TFUNCTION);
  // Drops extra arguments, because luaL_ref takes the value on top of the stack.
  lua_settop(lua, 1);
  // Each slot holds one function: a new one replaces the old, which must be released or the
  // registry would keep it alive. LUA_NOREF is ignored here.
  luaL_unref(lua, LUA_REGISTRYINDEX, reference);
  reference = lua_isnil(lua, 1) ? LUA_NOREF : luaL_ref(lua, LUA_REGISTRYINDEX);
  return 0;
}

int registerbefore(lua_State* lua) { return keepFunction(lua, scriptState(lua).beforeFrame); }
int registerafter(lua_State* lua) { return keepFunction(lua, scriptState(lua).afterFrame); }
int registerexit(lua_State* lua) { return keepFunction(lua, scriptState(lua).onExit); }

// Stores the status, then unwinds the script by raising the sentinel as an error value, which is
// told apart from an ordinary error by its address. Without an argument the status is 0.
int exit(lua_State* lua) {
  // os.exit's true and false are 0 and 1.
  const lua_Integer code =
      lua_isboolean(lua, 1) ? !lua_toboolean(lua, 1) : luaL_optinteger(lua, 1, 0);
  // Comes before the status is stored: exit(300) is an ordinary argument error and sets no exit
  // code.
  luaL_argcheck(lua, code >= 0 && code <= 255, 1, "an exit status is 0 to 255");
  setScriptExitCode(scriptState(lua), static_cast<int>(code));
  lua_pushlightuserdata(lua, exitSentinel());
  return lua_error(lua);
}

constexpr luaL_Reg functions[] = {
    {"frameadvance", frameadvance},
    {"framecount", framecount},
    {"lagcount", lagcount},
    {"lagged", lagged},
    {"pause", pause},
    {"unpause", unpause},
    {"paused", paused},
    {"poweron", poweron},
    {"softreset", softreset},
    {"speedmode", speedmode},
    {"message", message},
    {"print", print},
    {"getdir", getdir},
    {"registerbefore", registerbefore},
    {"registerafter", registerafter},
    {"registerexit", registerexit},
    {"exit", exit},
    {nullptr, nullptr},
};

}  // namespace

// The standard os library must be open already, since its table is changed here.
void openEmuLibrary(lua_State* lua) {
  newLibrary(lua, "emu", functions);
  // The global print is replaced too, so its output also goes to the host.
  lua_pushcfunction(lua, print);
  lua_setglobal(lua, "print");
  // os.exit ends the script as emu.exit does, never the program around it.
  lua_getglobal(lua, "os");
  lua_pushcfunction(lua, exit);
  lua_setfield(lua, -2, "exit");
  lua_pop(lua, 1);
}
