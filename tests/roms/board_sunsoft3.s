; Sunsoft-3 (67): 2 KB CHR banks, 16 KB PRG, mirroring.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $30, $40, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $C000, 14
  STEP OP_WRITE, $F800, 2
  STEP OP_CPU, $8000, 4
  STEP OP_WRITE, $9800, 9       ; $0800: 1 KB banks 18, 19
  STEP OP_PPU, $0800, 18
  STEP OP_PPU, $0C00, 19
  STEP OP_WRITE, $E800, 1
  STEP OP_SCREENS, 0, layoutHorizontal
.endmacro
.include "board_check.inc"
