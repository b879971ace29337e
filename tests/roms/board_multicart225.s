; Multicart 225: the address of the write is the register.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $10, $E0, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $8000, 0
  STEP OP_WRITE, $9083, 0       ; 16 KB mode, PRG bank 2, CHR bank 3
  STEP OP_CPU, $8000, 4
  STEP OP_CPU, $C000, 4
  STEP OP_PPU, $0000, 24
  STEP OP_WRITE, $A040, 0       ; 32 KB mode, bank 1 (16 KB 0-1), horizontal
  STEP OP_CPU, $8000, 0
  STEP OP_CPU, $C000, 2
  STEP OP_SCREENS, 0, layoutHorizontal
.endmacro
.include "board_check.inc"
