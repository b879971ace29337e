// The gui library: text, boxes, lines and pixels over the picture, and a
// function called every frame to draw them.
#include <algorithm>

#include "script/script_state.h"

namespace {

constexpr Rgba white = 0xFFFFFFFF;
constexpr Rgba black = 0x000000FF;
// A box is filled with a faint white unless told otherwise.
constexpr Rgba faintWhite = 0xFFFFFF3F;

// Coordinates far off the picture are brought near it, so no drawing walks them.
int checkCoordinate(lua_State* lua, int argument) {
  const lua_Number value = luaL_checknumber(lua, argument);
  return static_cast<int>(std::clamp<lua_Number>(value, -4096, 4096));
}

int text(lua_State* lua) {
  const int x = checkCoordinate(lua, 1);
  const int y = checkCoordinate(lua, 2);
  const Rgba foreground = optColour(lua, 4, white);
  const Rgba background = optColour(lua, 5, black);
  // Last: it pushes the text above the arguments.
  size_t length = 0;
  const char* string = luaL_tolstring(lua, 3, &length);
  scriptCanvas(scriptState(lua))
      .text(x, y, std::string_view(string, length), foreground, background);
  return 0;
}

int box(lua_State* lua) {
  const int x1 = checkCoordinate(lua, 1), y1 = checkCoordinate(lua, 2);
  const int x2 = checkCoordinate(lua, 3), y2 = checkCoordinate(lua, 4);
  const Rgba fill = optColour(lua, 5, faintWhite);
  const Rgba outline = optColour(lua, 6, white);
  scriptCanvas(scriptState(lua)).box(x1, y1, x2, y2, fill, outline);
  return 0;
}

int line(lua_State* lua) {
  const int x1 = checkCoordinate(lua, 1), y1 = checkCoordinate(lua, 2);
  const int x2 = checkCoordinate(lua, 3), y2 = checkCoordinate(lua, 4);
  scriptCanvas(scriptState(lua)).line(x1, y1, x2, y2, optColour(lua, 5, white));
  return 0;
}

int pixel(lua_State* lua) {
  const int x = checkCoordinate(lua, 1), y = checkCoordinate(lua, 2);
  scriptCanvas(scriptState(lua)).pixel(x, y, optColour(lua, 3, white));
  return 0;
}

int registerDraw(lua_State* lua) {
  ScriptState& state = scriptState(lua);
  if (!lua_isnil(lua, 1)) luaL_checktype(lua, 1, LUA_TFUNCTION);
  lua_settop(lua, 1);
  luaL_unref(lua, LUA_REGISTRYINDEX, state.guiDraw);
  state.guiDraw = lua_isnil(lua, 1) ? LUA_NOREF : luaL_ref(lua, LUA_REGISTRYINDEX);
  return 0;
}

constexpr luaL_Reg functions[] = {
    {"text", text},     {"box", box},     {"rect", box},
    {"line", line},     {"pixel", pixel}, {"register", registerDraw},
    {nullptr, nullptr},
};

}  // namespace

void openGuiLibrary(lua_State* lua) { newLibrary(lua, "gui", functions); }
