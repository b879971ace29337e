// The joypad library: the pads' buttons as tables of the common names, and
// buttons set by the script for the next frame.
#include "input/pads.h"
#include "script/script_state.h"

namespace {

// In the pads' bit order.
constexpr const char* buttonNames[8] = {"A", "B", "select", "start", "up", "down", "left", "right"};

int checkPad(lua_State* lua, int argument) {
  return static_cast<int>(checkInteger(lua, argument, 1, 2)) - 1;
}

// {A = true, B = false, ...}: pressed as the next frame reads the pad.
int get(lua_State* lua) {
  const int pad = checkPad(lua, 1);
  lua_createtable(lua, 0, 8);
  for (int button = 0; button < 8; ++button) {
    lua_pushboolean(lua, !(PadBits[pad] >> button & 1));
    lua_setfield(lua, -2, buttonNames[button]);
  }
  return 1;
}

// A true button is held and a false one let go for the next frame; the
// buttons the table does not name stay as the keys have them.
int set(lua_State* lua) {
  const int pad = checkPad(lua, 1);
  luaL_checktype(lua, 2, LUA_TTABLE);
  uint8_t pressed = 0, released = 0;
  for (int button = 0; button < 8; ++button) {
    const int type = lua_getfield(lua, 2, buttonNames[button]);
    if (type != LUA_TNIL) (lua_toboolean(lua, -1) ? pressed : released) |= 1 << button;
    lua_pop(lua, 1);
  }
  setPadOverride(pad, pressed, released);
  return 0;
}

constexpr luaL_Reg functions[] = {
    {"get", get}, {"read", get}, {"set", set}, {"write", set}, {nullptr, nullptr},
};

}  // namespace

void openJoypadLibrary(lua_State* lua) { newLibrary(lua, "joypad", functions); }
