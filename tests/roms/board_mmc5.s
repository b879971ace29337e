; MMC5 (5): PRG modes, CHR banks, name tables, ExRAM as RAM, the multiplier.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $50, $00, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15        ; $5117 = $FF at power-on: the last bank
  STEP OP_WRITE, $5100, 3       ; four 8 KB banks
  STEP OP_WRITE, $5114, $81
  STEP OP_WRITE, $5115, $82
  STEP OP_WRITE, $5116, $8C
  STEP OP_CPU, $8000, 1
  STEP OP_CPU, $A000, 2
  STEP OP_CPU, $C000, 12
  STEP OP_WRITE, $5100, 1       ; two 16 KB banks from $5115 and $5117
  STEP OP_WRITE, $5115, $85
  STEP OP_CPU, $8000, 4
  STEP OP_CPU, $A000, 5
  STEP OP_WRITE, $5101, 3       ; 1 KB CHR banks
  STEP OP_WRITE, $5123, $33
  STEP OP_PPU, $0C00, $33
  STEP OP_WRITE, $5105, $44     ; 0, 1, 0, 1
  STEP OP_SCREENS, 0, layoutVertical
  STEP OP_WRITE, $5105, $50     ; 0, 0, 1, 1
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $5104, 2       ; ExRAM as RAM
  STEP OP_WRITE, $5C20, $77
  STEP OP_CPU, $5C20, $77
  STEP OP_WRITE, $5205, 12
  STEP OP_WRITE, $5206, 11
  STEP OP_CPU, $5205, 132
  STEP OP_CPU, $5206, 0
  STEP OP_WRITE, $5102, 2       ; work RAM writable
  STEP OP_WRITE, $5103, 1
  STEP OP_WRITE, $5113, 1
  STEP OP_WRITE, $6000, $42
  STEP OP_CPU, $6000, $42
  STEP OP_WRITE, $5113, 0
  STEP OP_CPU, $6000, $00
.endmacro
.include "board_check.inc"
