; VRC2a (22): A1 and A0 as the register lines, CHR banks without bit 0.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $60, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_WRITE, $8000, 3
  STEP OP_CPU, $8000, 3
  STEP OP_WRITE, $B000, $A      ; bank 0 low nibble: $A >> 1
  STEP OP_PPU, $0000, 5
  STEP OP_WRITE, $B001, $3      ; bank 1's low nibble (A0 is the second line)
  STEP OP_WRITE, $B003, $1      ; and its high nibble
  STEP OP_PPU, $0400, $09
  STEP OP_WRITE, $9000, 1
  STEP OP_SCREENS, 0, layoutHorizontal
.endmacro
.include "board_check.inc"
