; Namco 118 (88): R0/R1 from the first 64 KB of CHR, R2-R5 from the second.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $81, $50, 0, 0, 0, 0, 0, 0, 0, 0
.macro BANK register, value
  STEP OP_WRITE, $8000, register
  STEP OP_WRITE, $8001, value
.endmacro
.macro STEPS
  BANK 0, $4A                   ; bit 6 dropped: 2 KB bank at $0000
  STEP OP_PPU, $0000, $0A
  STEP OP_PPU, $0400, $0B
  BANK 2, $05                   ; bit 6 added
  STEP OP_PPU, $1000, $45
  BANK 6, 9
  STEP OP_CPU, $8000, 9
  STEP OP_SCREENS, 0, layoutVertical
.endmacro
.include "board_check.inc"
