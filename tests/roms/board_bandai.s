; Bandai FCG/LZ93D50 (16, both register ranges): PRG, CHR, mirroring.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $00, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $C000, 14        ; the last 16 KB fixed
  STEP OP_WRITE, $8008, 3
  STEP OP_CPU, $8000, 6
  STEP OP_CPU, $A000, 7
  STEP OP_WRITE, $6008, 5       ; the FCG's range
  STEP OP_CPU, $8000, 10
  STEP OP_WRITE, $8005, $5E
  STEP OP_PPU, $1400, $5E
  STEP OP_WRITE, $8009, 1
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $8009, 0
  STEP OP_SCREENS, 0, layoutVertical
  STEP OP_WRITE, $800B, $00     ; IRQ counter 2048
  STEP OP_WRITE, $800C, $08
  IRQ_AFTER $800A, 1, 2048
  STEP OP_WRITE, $800A, 0
.endmacro
.include "board_check.inc"
