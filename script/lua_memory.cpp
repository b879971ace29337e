// The memory, rom and ppu libraries: reads without side effects, writes of
// the memory an address shows, the CPU registers, and callbacks on the CPU's
// accesses.
#include <memory>
#include <utility>

#include "core/machine_interface.h"
#include "script/script_state.h"

namespace {

// Raises a Lua argument error unless the address lies in 0 ... areaSize - 1. The size must not be
// 0: the unsigned subtraction would wrap to 0xFFFFFFFF and let nearly any address through, so
// romReadbyte rules that out first.
uint32_t checkAddress(lua_State* lua, int argument, uint32_t areaSize) {
  return static_cast<uint32_t>(checkInteger(lua, argument, 0, areaSize - 1));
}

uint16_t checkCpuAddress(lua_State* lua, int argument) {
  return static_cast<uint16_t>(checkAddress(lua, argument, 0x10000));
}

int readbyte(lua_State* lua) {
  lua_pushinteger(lua, peekMemory(MemoryArea::cpu, checkCpuAddress(lua, 1)));
  return 1;
}

int readbytesigned(lua_State* lua) {
  lua_pushinteger(lua, static_cast<int8_t>(peekMemory(MemoryArea::cpu, checkCpuAddress(lua, 1))));
  return 1;
}

// The second argument lets the high byte come from an address of its own; without it the next
// address is used, and 0xFFFF is followed by 0x0000. A low byte of 0x34 and a high byte of 0x12
// give 0x1234.
int readword(lua_State* lua) {
  const uint16_t low = checkCpuAddress(lua, 1);
  const uint16_t high =
      lua_isnoneornil(lua, 2) ? static_cast<uint16_t>(low + 1) : checkCpuAddress(lua, 2);
  lua_pushinteger(lua, peekMemory(MemoryArea::cpu, low) | peekMemory(MemoryArea::cpu, high) << 8);
  return 1;
}

// Returns a Lua string of exactly the given length, zero bytes included. The range wraps at the
// top: 4 bytes from 0xFFFE are read at 0xFFFE, 0xFFFF, 0x0000 and 0x0001.
int readbyterange(lua_State* lua) {
  const uint16_t first = checkCpuAddress(lua, 1);
  const auto length = static_cast<uint32_t>(checkInteger(lua, 2, 0, 0x10000));
  luaL_Buffer bytes;
  luaL_buffinit(lua, &bytes);
  for (uint32_t i = 0; i < length; ++i)
    luaL_addchar(&bytes, static_cast<char>(peekMemory(MemoryArea::cpu, (first + i) & 0xFFFF)));
  luaL_pushresult(&bytes);
  return 1;
}

// The low 8 bits of the value count, as a store of the CPU keeps them.
uint8_t checkByte(lua_State* lua, int argument) {
  // So -1 is stored as 0xFF and 0x100 as 0.
  return static_cast<uint8_t>(luaL_checkinteger(lua, argument) & 0xFF);
}

int writebyte(lua_State* lua) {
  const uint16_t address = checkCpuAddress(lua, 1);
  pokeMemory(MemoryArea::cpu, address, checkByte(lua, 2));
  return 0;
}

CpuRegister checkRegister(lua_State* lua, int argument) {
  CpuRegister which;
  // luaL_argerror does not return, so the register is set whenever this function does.
  if (!cpuRegisterNamed(luaL_checkstring(lua, argument), which))
    luaL_argerror(lua, argument, "a register is \"a\", \"x\", \"y\", \"s\", \"p\" or \"pc\"");
  return which;
}

int getregister(lua_State* lua) {
  lua_pushinteger(lua, readCpuRegister(checkRegister(lua, 1)));
  return 1;
}

int setregister(lua_State* lua) {
  const CpuRegister which = checkRegister(lua, 1);
  const lua_Integer value = luaL_checkinteger(lua, 2);
  // The program counter keeps 16 bits and the other registers 8: 0x1234 written to "a" arrives as
  // 0x34.
  writeCpuRegister(which,
                   static_cast<uint16_t>(value & (which == CpuRegister::pc ? 0xFFFF : 0xFF)));
  return 0;
}

// Calls the script's function with the address, a size of 1 and the value. It reads all it needs
// from the callback before the call, because a failing script or a new registration destroys that
// object while the function runs. The old inFrame value is put back instead of false, so a nested
// call cannot lift the guard of the outer one.
bool notifyMemoryCallback(void* context, CpuAccess, uint16_t address, uint8_t value) {
  const MemoryCallback& callback = *static_cast<MemoryCallback*>(context);
  ScriptState& state = *callback.state;
  lua_State* lua = state.lua;
  lua_rawgeti(lua, LUA_REGISTRYINDEX, callback.function);
  lua_pushinteger(lua, address);
  lua_pushinteger(lua, 1);
  lua_pushinteger(lua, value);
  // The callback may remove itself (or end the script); nothing of it is used after the call.
  const bool wasInFrame = std::exchange(state.inFrame, true);
  callScriptFunction(state, 3);
  state.inFrame = wasInFrame;
  return false;
}

// Matches the kind and the first address only: a callback on 0x200 with size 16 is not removed
// through 0x205.
void forgetCallback(ScriptState& state, CpuAccess access, uint16_t address) {
  auto& list = state.memoryCallbacks;
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->access == access && (*it)->address == address) {
      // The observer goes first, as it holds a raw pointer to the callback that erase frees.
      removeCpuObserver((*it)->observer);
      luaL_unref(state.lua, LUA_REGISTRYINDEX, (*it)->function);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

// registerwrite(address[, size], function): a function (nil to remove) for
// every access of its kind to address ... address + size - 1.
int registerAccess(lua_State* lua, CpuAccess access) {
  ScriptState& state = scriptState(lua);
  const uint16_t address = checkCpuAddress(lua, 1);
  // The argument count decides, so in (address, nil) the nil is the function and removes the
  // callback.
  const bool sized = lua_gettop(lua) >= 3;
  // The limit keeps the last address within 0xFFFF: from 0xFFF0 at most 16 addresses fit.
  const uint32_t size =
      sized ? static_cast<uint32_t>(checkInteger(lua, 2, 1, 0x10000 - address)) : 1;
  const int functionAt = sized ? 3 : 2;
  // Checked before the old callback is dropped, so a bad argument leaves it in place.
  if (!lua_isnil(lua, functionAt)) luaL_checktype(lua, functionAt, LUA_TFUNCTION);
  forgetCallback(state, access, address);
  if (lua_isnil(lua, functionAt)) return 0;
  lua_pushvalue(lua, functionAt);
  // Allocated on its own so that its address, which the observer keeps, survives growth of the
  // list. The registry reference keeps Lua from collecting the function.
  auto callback = std::make_unique<MemoryCallback>(
      MemoryCallback{&state, access, address, luaL_ref(lua, LUA_REGISTRYINDEX), 0});
  callback->observer =
      addCpuObserver(CpuObserver{access, address, static_cast<uint16_t>(address + size - 1),
                                 notifyMemoryCallback, callback.get(), false});
  state.memoryCallbacks.push_back(std::move(callback));
  return 0;
}

int registerwrite(lua_State* lua) { return registerAccess(lua, accessWrite); }
int registerread(lua_State* lua) { return registerAccess(lua, accessRead); }
int registerexecute(lua_State* lua) { return registerAccess(lua, accessExecute); }

constexpr luaL_Reg memoryFunctions[] = {
    {"readbyte", readbyte},
    {"readbytesigned", readbytesigned},
    {"readword", readword},
    {"readbyterange", readbyterange},
    {"writebyte", writebyte},
    {"getregister", getregister},
    {"setregister", setregister},
    {"registerwrite", registerwrite},
    {"registerread", registerread},
    {"registerexecute", registerexecute},
    {"registerexec", registerexecute},
    {nullptr, nullptr},
};

int romReadbyte(lua_State* lua) {
  const uint32_t size = memoryAreaSize(MemoryArea::prgRom);
  // Tested on each call, since the library is registered whether or not an image is loaded.
  if (size == 0) return luaL_error(lua, "rom.readbyte: no image is loaded");
  lua_pushinteger(lua, peekMemory(MemoryArea::prgRom, checkAddress(lua, 1, size)));
  return 1;
}

constexpr luaL_Reg romFunctions[] = {{"readbyte", romReadbyte}, {nullptr, nullptr}};

int ppuReadbyte(lua_State* lua) {
  lua_pushinteger(lua, peekMemory(MemoryArea::ppu, checkAddress(lua, 1, 0x4000)));
  return 1;
}

constexpr luaL_Reg ppuFunctions[] = {{"readbyte", ppuReadbyte}, {nullptr, nullptr}};

}  // namespace

void openMemoryLibraries(lua_State* lua) {
  newLibrary(lua, "memory", memoryFunctions);
  newLibrary(lua, "rom", romFunctions);
  newLibrary(lua, "ppu", ppuFunctions);
}
