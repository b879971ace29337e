; Sachen 8259B (138): the register file at $4100/$4101.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $A0, $80, 0, 0, 0, 0, 0, 0, 0, 0
.macro REG number, value
  STEP OP_WRITE, $4100, number
  STEP OP_WRITE, $4101, value
.endmacro
.macro STEPS
  REG 5, 2                      ; 32 KB bank 2
  STEP OP_CPU, $8000, 8
  REG 1, 3                      ; 2 KB window 1: bank 3
  STEP OP_PPU, $0800, 6
  REG 4, 1                      ; high bits: bank 8 + 3
  STEP OP_PPU, $0800, 22
  REG 7, 2                      ; horizontal
  STEP OP_SCREENS, 0, layoutHorizontal
.endmacro
.include "board_check.inc"
