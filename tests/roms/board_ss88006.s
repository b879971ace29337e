; Jaleco SS88006 (18): nibble registers for PRG and CHR, mirroring.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $20, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15
  STEP OP_WRITE, $8000, $9
  STEP OP_WRITE, $8001, $0
  STEP OP_WRITE, $8002, $B
  STEP OP_WRITE, $9000, $C
  STEP OP_CPU, $8000, 9
  STEP OP_CPU, $A000, 11
  STEP OP_CPU, $C000, 12
  STEP OP_WRITE, $A000, $7      ; CHR bank 0, low then high nibble
  STEP OP_WRITE, $A001, $4
  STEP OP_PPU, $0000, $47
  STEP OP_WRITE, $D002, $1      ; bank 7
  STEP OP_WRITE, $D003, $2
  STEP OP_PPU, $1C00, $21
  STEP OP_WRITE, $F002, 1
  STEP OP_SCREENS, 0, layoutVertical
  STEP OP_WRITE, $E000, $0      ; IRQ reload value $07D0 (2000)
  STEP OP_WRITE, $E001, $D
  STEP OP_WRITE, $E002, $7
  STEP OP_WRITE, $E003, $0
  STEP OP_WRITE, $F000, 0
  IRQ_AFTER $F001, $01, 2000
  STEP OP_WRITE, $F001, 0
  STEP OP_WRITE, $F000, 0       ; 8-bit counter: only the low byte, $D0
  IRQ_AFTER $F001, $05, 208
  STEP OP_WRITE, $F001, 0
.endmacro
.include "board_check.inc"
