; VRC7 (85): PRG and CHR banks, mirroring, work RAM enable.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $50, $50, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15
  STEP OP_WRITE, $8000, 4
  STEP OP_WRITE, $8010, 6
  STEP OP_WRITE, $9000, 9
  STEP OP_CPU, $8000, 4
  STEP OP_CPU, $A000, 6
  STEP OP_CPU, $C000, 9
  STEP OP_WRITE, $A000, $21
  STEP OP_WRITE, $D010, $7F
  STEP OP_PPU, $0000, $21
  STEP OP_PPU, $1C00, $7F
  STEP OP_WRITE, $E000, $81     ; horizontal, work RAM on
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $6000, $99
  STEP OP_CPU, $6000, $99
  STEP OP_WRITE, $E000, $00
  STEP OP_CPU, $6000, $60
.endmacro
.include "board_check.inc"
