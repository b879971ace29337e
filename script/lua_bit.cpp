// The bit library of 32-bit operations the common scripts use, and the
// global functions AND, OR, XOR, SHIFT and BIT.
#include <cstdint>

#include "script/script_state.h"

namespace {

uint32_t checkBits(lua_State* lua, int argument) {
  return static_cast<uint32_t>(luaL_checkinteger(lua, argument));
}

// Results are signed 32-bit numbers, as the bit libraries give them.
int pushBits(lua_State* lua, uint32_t bits) {
  lua_pushinteger(lua, static_cast<int32_t>(bits));
  return 1;
}

template <uint32_t (*combine)(uint32_t, uint32_t), uint32_t start>
int fold(lua_State* lua) {
  uint32_t result = start;
  const int count = lua_gettop(lua);
  for (int i = 1; i <= count; ++i) result = combine(result, checkBits(lua, i));
  return pushBits(lua, result);
}

uint32_t bitAnd(uint32_t a, uint32_t b) { return a & b; }
uint32_t bitOr(uint32_t a, uint32_t b) { return a | b; }
uint32_t bitXor(uint32_t a, uint32_t b) { return a ^ b; }

int bnot(lua_State* lua) { return pushBits(lua, ~checkBits(lua, 1)); }

uint32_t checkShift(lua_State* lua, int argument) { return luaL_checkinteger(lua, argument) & 31; }

int lshift(lua_State* lua) { return pushBits(lua, checkBits(lua, 1) << checkShift(lua, 2)); }
int rshift(lua_State* lua) { return pushBits(lua, checkBits(lua, 1) >> checkShift(lua, 2)); }

int arshift(lua_State* lua) {
  const auto value = static_cast<int32_t>(checkBits(lua, 1));
  return pushBits(lua, static_cast<uint32_t>(value >> checkShift(lua, 2)));
}

// SHIFT(value, n): right by n, left for a negative n.
int shift(lua_State* lua) {
  const uint32_t value = checkBits(lua, 1);
  const lua_Integer by = luaL_checkinteger(lua, 2);
  if (by >= 32 || by <= -32) return pushBits(lua, 0);
  return pushBits(lua, by >= 0 ? value >> by : value << -by);
}

// BIT(n): the number with bit n set.
int bit(lua_State* lua) {
  const lua_Integer n = luaL_checkinteger(lua, 1);
  luaL_argcheck(lua, n >= 0 && n < 32, 1, "a bit number is 0 to 31");
  return pushBits(lua, 1u << n);
}

constexpr luaL_Reg functions[] = {
    {"band", fold<bitAnd, 0xFFFFFFFF>}, {"bor", fold<bitOr, 0>}, {"bxor", fold<bitXor, 0>},
    {"bnot", bnot},                     {"lshift", lshift},      {"rshift", rshift},
    {"arshift", arshift},               {nullptr, nullptr},
};

constexpr luaL_Reg globals[] = {
    {"AND", fold<bitAnd, 0xFFFFFFFF>}, {"OR", fold<bitOr, 0>}, {"XOR", fold<bitXor, 0>},
    {"SHIFT", shift},                  {"BIT", bit},           {nullptr, nullptr},
};

}  // namespace

void openBitLibrary(lua_State* lua) {
  newLibrary(lua, "bit", functions);
  lua_pushglobaltable(lua);
  luaL_setfuncs(lua, globals, 0);
  lua_pop(lua, 1);
}
