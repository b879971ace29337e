; VRC4 (21, both wirings heard): PRG modes, CHR nibbles, mirroring.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $50, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15
  STEP OP_CPU, $C000, 14
  STEP OP_WRITE, $8000, 5
  STEP OP_WRITE, $A000, 7
  STEP OP_CPU, $8000, 5
  STEP OP_CPU, $A000, 7
  STEP OP_WRITE, $9004, 2       ; PRG mode 1 (the VRC4c line)
  STEP OP_CPU, $8000, 14
  STEP OP_CPU, $C000, 5
  STEP OP_WRITE, $B000, $5      ; CHR bank 0: low nibble, then high
  STEP OP_WRITE, $B002, $4
  STEP OP_PPU, $0000, $45
  STEP OP_WRITE, $E000, $E      ; bank 6, its high bits through the VRC4c line A6
  STEP OP_WRITE, $E040, $1
  STEP OP_PPU, $1800, $1E
  STEP OP_WRITE, $9000, 1
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $9000, 0
  STEP OP_SCREENS, 0, layoutVertical
  STEP OP_WRITE, $9000, 3
  STEP OP_SCREENS, 0, layoutOneScreen
  STEP OP_WRITE, $F000, $6      ; IRQ latch $F6: ten lines of 113 2/3 cycles
  STEP OP_WRITE, $F002, $F
  IRQ_AFTER $F004, $02, 1137
  STEP OP_WRITE, $F004, 0
  STEP OP_WRITE, $F006, 0
  STEP OP_WRITE, $F000, $0      ; latch 0, cycle mode: 256 cycles
  STEP OP_WRITE, $F002, $0
  IRQ_AFTER $F004, $06, 256
  STEP OP_WRITE, $F004, 0
  STEP OP_WRITE, $F006, 0
.endmacro
.include "board_check.inc"
