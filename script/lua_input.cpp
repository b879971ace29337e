// The input library: the keyboard and mouse as the program running the script sees them.
#include "script/script_state.h"

namespace {

// {A = true, shift = true, xmouse = 12, ymouse = 30, leftclick = true, ...}
int get(lua_State* lua) {
  const ScriptHost::InputState input = scriptState(lua).host.input();
  lua_createtable(lua, 0, static_cast<int>(input.keys.size()) + 4);
  for (const std::string& key : input.keys) {
    lua_pushboolean(lua, 1);
    lua_setfield(lua, -2, key.c_str());
  }
  if (input.hasMouse) {
    lua_pushinteger(lua, input.mouseX);
    lua_setfield(lua, -2, "xmouse");
    lua_pushinteger(lua, input.mouseY);
    lua_setfield(lua, -2, "ymouse");
    if (input.leftButton) {
      lua_pushboolean(lua, 1);
      lua_setfield(lua, -2, "leftclick");
    }
    if (input.rightButton) {
      lua_pushboolean(lua, 1);
      lua_setfield(lua, -2, "rightclick");
    }
  }
  return 1;
}

constexpr luaL_Reg functions[] = {{"get", get}, {"read", get}, {nullptr, nullptr}};

}  // namespace

void openInputLibrary(lua_State* lua) { newLibrary(lua, "input", functions); }
