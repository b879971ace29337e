; Taito TC0190 (33): PRG, 2 KB and 1 KB CHR banks, mirroring with the PRG.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $10, $20, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $C000, 14
  STEP OP_CPU, $E000, 15
  STEP OP_WRITE, $8000, $43     ; bank 3, horizontal
  STEP OP_WRITE, $8001, 4
  STEP OP_CPU, $8000, 3
  STEP OP_CPU, $A000, 4
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $8002, 6       ; 2 KB bank 6: 1 KB banks 12, 13
  STEP OP_PPU, $0000, 12
  STEP OP_PPU, $0400, 13
  STEP OP_WRITE, $A003, $55
  STEP OP_PPU, $1C00, $55
.endmacro
.include "board_check.inc"
