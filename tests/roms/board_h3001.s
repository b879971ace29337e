; Irem H3001 (65): PRG and CHR banks, mirroring.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $10, $40, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15
  STEP OP_WRITE, $8000, 5
  STEP OP_WRITE, $A000, 6
  STEP OP_WRITE, $C000, 7
  STEP OP_CPU, $8000, 5
  STEP OP_CPU, $A000, 6
  STEP OP_CPU, $C000, 7
  STEP OP_WRITE, $B007, $71
  STEP OP_PPU, $1C00, $71
  STEP OP_WRITE, $9001, $80
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $9005, >2000   ; IRQ reload value 2000
  STEP OP_WRITE, $9006, <2000
  STEP OP_WRITE, $9004, 0
  IRQ_AFTER $9003, $80, 2000
  STEP OP_WRITE, $9003, 0
.endmacro
.include "board_check.inc"
