; Taito X1-005 (80): registers at $7EF0-$7EFF, its 128 bytes of RAM.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $00, $50, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15
  STEP OP_WRITE, $7EFA, 2
  STEP OP_WRITE, $7EFC, 3
  STEP OP_WRITE, $7EFE, 4
  STEP OP_CPU, $8000, 2
  STEP OP_CPU, $A000, 3
  STEP OP_CPU, $C000, 4
  STEP OP_WRITE, $7EF0, $22     ; 2 KB: 1 KB banks $22, $23
  STEP OP_PPU, $0400, $23
  STEP OP_WRITE, $7EF5, $3C
  STEP OP_PPU, $1C00, $3C
  STEP OP_WRITE, $7EF6, 1
  STEP OP_SCREENS, 0, layoutVertical
  STEP OP_WRITE, $7EF8, $A3     ; the RAM opened
  STEP OP_WRITE, $7F10, $5D
  STEP OP_CPU, $7F10, $5D
.endmacro
.include "board_check.inc"
