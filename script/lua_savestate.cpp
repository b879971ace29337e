// The savestate library: state objects in memory, anonymous or standing for
// one of the ten slots, in the save-state format.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cart/side_file_path.h"
#include "core/input_file.h"
#include "core/machine_interface.h"
#include "core/output_file.h"
#include "script/script_state.h"
#include "state/save_state.h"

namespace {

constexpr const char* stateType = "orvandine.savestate";

struct StateObject {
  int slot = -1;  // the save slot (0-9) it stands for, -1 when anonymous
  std::vector<uint8_t> bytes;
};

StateObject& checkState(lua_State* lua, int argument) {
  return *static_cast<StateObject*>(luaL_checkudata(lua, argument, stateType));
}

// Slots are numbered 1 to 10 as the common scripts number them; 10 is slot 0.
std::string slotFile(int slot) {
  char extension[24];
  std::snprintf(extension, sizeof extension, "ss%d.orv", slot);
  return sideFilePath("states/", extension);
}

// Only a regular file: a pipe in the slot's place is refused, never waited on.
bool readSlotFile(int slot, std::vector<uint8_t>& bytes) {
  std::string text, problem;
  if (!readRegularFile(slotFile(slot), largestStateBytes, text, problem) || text.empty())
    return false;
  bytes.assign(text.begin(), text.end());
  return true;
}

bool writeSlotFile(const StateObject& object) {
  OutputFile out(slotFile(object.slot));
  return out.write(object.bytes.data(), object.bytes.size()) && out.commit();
}

int create(lua_State* lua) {
  const int slot =
      lua_isnoneornil(lua, 1) ? -1 : static_cast<int>(checkInteger(lua, 1, 1, 10)) % 10;
  auto* object = static_cast<StateObject*>(lua_newuserdatauv(lua, sizeof(StateObject), 0));
  new (object) StateObject{slot, {}};
  luaL_setmetatable(lua, stateType);
  return 1;
}

// Lua errors unwind without destructors, so the C++ work happens in these,
// and the errors are raised after they returned.
bool saveInto(StateObject& object) {
  std::vector<uint8_t> bytes = machineState();
  if (bytes.empty()) return false;
  object.bytes = std::move(bytes);
  return true;
}

// The state file's code, or -1 when the object holds no state.
int loadFrom(const StateObject& object) {
  if (!object.bytes.empty()) return loadMachineState(object.bytes);
  std::vector<uint8_t> bytes;
  if (object.slot < 0 || !readSlotFile(object.slot, bytes)) return -1;
  return loadMachineState(bytes);
}

int save(lua_State* lua) {
  StateObject& object = checkState(lua, 1);
  if (scriptState(lua).inFrame) refuseInFrame(lua, "savestate.save");
  if (!machineHasImage()) return luaL_error(lua, "savestate.save: no image is loaded");
  if (!saveInto(object)) return luaL_error(lua, "savestate.save: the state could not be written");
  return 0;
}

int load(lua_State* lua) {
  const StateObject& object = checkState(lua, 1);
  if (scriptState(lua).inFrame) refuseInFrame(lua, "savestate.load");
  if (!machineHasImage()) return luaL_error(lua, "savestate.load: no image is loaded");
  const int code = loadFrom(object);
  if (code < 0) return luaL_error(lua, "savestate.load: the state holds nothing yet");
  lua_pushboolean(lua, code == 0);
  return 1;
}

// Writes a numbered state's bytes into its slot's file.
int persist(lua_State* lua) {
  const StateObject& object = checkState(lua, 1);
  if (object.slot < 0)
    return luaL_error(lua, "savestate.persist: only a numbered state has a file");
  if (object.bytes.empty())
    return luaL_error(lua, "savestate.persist: the state holds nothing yet");
  if (!writeSlotFile(object))
    return luaL_error(lua, "savestate.persist: the slot's file could not be written");
  return 0;
}

int collect(lua_State* lua) {
  checkState(lua, 1).~StateObject();
  return 0;
}

constexpr luaL_Reg functions[] = {
    {"create", create}, {"save", save}, {"load", load}, {"persist", persist}, {nullptr, nullptr},
};

}  // namespace

void openSavestateLibrary(lua_State* lua) {
  luaL_newmetatable(lua, stateType);
  lua_pushcfunction(lua, collect);
  lua_setfield(lua, -2, "__gc");
  lua_pop(lua, 1);
  newLibrary(lua, "savestate", functions);
}
