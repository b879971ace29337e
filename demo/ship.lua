-- The bundled demo's ship keeps its X position at RAM $0003: hold Right for
-- 60 frames, say where the ship got to, put it back, and return to the start.
for frame = 1, 30 do emu.frameadvance() end

local start = savestate.create()
savestate.save(start)
local before = memory.readbyte(0x0003)
print("ship X at the start: " .. before)

for frame = 1, 60 do
  joypad.set(1, {right = true})
  gui.text(8, 24, "ship X " .. memory.readbyte(0x0003), "yellow", "#00000080")
  emu.frameadvance()
end
local after = memory.readbyte(0x0003)
print("ship X after 60 frames to the right: " .. after)

memory.writebyte(0x0003, before)
print("written back: " .. memory.readbyte(0x0003))
emu.frameadvance()

memory.writebyte(0x0003, after)
savestate.load(start)
print("state loaded, ship X: " .. memory.readbyte(0x0003))
gui.text(8, 24, "state loaded, ship X " .. memory.readbyte(0x0003), "yellow", "#00000080")
