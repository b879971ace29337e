; VRC6a (24): PRG banks, CHR banks, mirroring, work RAM enable.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $80, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15        ; the last 8 KB fixed
  STEP OP_WRITE, $8000, 3       ; 16 KB bank 3 at $8000
  STEP OP_CPU, $8000, 6
  STEP OP_CPU, $A000, 7
  STEP OP_WRITE, $C000, 9
  STEP OP_CPU, $C000, 9
  STEP OP_WRITE, $D002, $25     ; R2 at $0800
  STEP OP_PPU, $0800, $25
  STEP OP_WRITE, $E003, $7E     ; R7 at $1C00
  STEP OP_PPU, $1C00, $7E
  STEP OP_WRITE, $B003, $A0     ; vertical, work RAM on
  STEP OP_SCREENS, 0, layoutVertical
  STEP OP_WRITE, $6000, $5A
  STEP OP_CPU, $6000, $5A
  STEP OP_WRITE, $B003, $24     ; horizontal, work RAM off
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_CPU, $6000, $60       ; open bus
  STEP OP_WRITE, $F000, $F0     ; IRQ latch $F0: sixteen lines
  IRQ_AFTER $F001, $02, 1819
  STEP OP_WRITE, $F001, 0
  STEP OP_WRITE, $F002, 0
  STEP OP_WRITE, $F000, $80     ; latch $80, cycle mode: 128 cycles
  IRQ_AFTER $F001, $06, 128
  STEP OP_WRITE, $F001, 0
  STEP OP_WRITE, $F002, 0
.endmacro
.include "board_check.inc"
