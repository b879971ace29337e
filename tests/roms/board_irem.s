; Irem G-101 (32): PRG modes, CHR banks, mirroring.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $00, $20, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15
  STEP OP_CPU, $C000, 14
  STEP OP_WRITE, $8000, 3
  STEP OP_WRITE, $A000, 4
  STEP OP_CPU, $8000, 3
  STEP OP_CPU, $A000, 4
  STEP OP_WRITE, $9000, 3       ; PRG mode 1, horizontal
  STEP OP_CPU, $8000, 14
  STEP OP_CPU, $C000, 3
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $B003, $66
  STEP OP_PPU, $0C00, $66
.endmacro
.include "board_check.inc"
