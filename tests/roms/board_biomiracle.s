; Bio Miracle (42): an 8 KB bank at $6000, the last 32 KB at $8000, 8 KB
; CHR, the mirroring, and a line that rises 24576 cycles after the counter
; starts.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $A1, $20, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $8000, 12
  STEP OP_CPU, $E000, 15
  STEP OP_WRITE, $E000, 5
  STEP OP_CPU, $6000, 5
  STEP OP_WRITE, $8000, 3
  STEP OP_PPU, $0400, 25
  STEP OP_SCREENS, 0, layoutVertical
  STEP OP_WRITE, $E001, 8
  STEP OP_SCREENS, 0, layoutHorizontal
  IRQ_AFTER $E002, 2, 24576
  STEP OP_WRITE, $E002, 0
.endmacro
.include "board_check.inc"
