; Sunsoft FME-7 (69): commands for PRG, CHR, mirroring and the $6000 window.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $50, $40, 0, 0, 0, 0, 0, 0, 0, 0
.macro COMMAND number, value
  STEP OP_WRITE, $8000, number
  STEP OP_WRITE, $A000, value
.endmacro
.macro STEPS
  STEP OP_CPU, $E000, 15
  COMMAND 9, 3
  COMMAND 10, 4
  COMMAND 11, 5
  STEP OP_CPU, $8000, 3
  STEP OP_CPU, $A000, 4
  STEP OP_CPU, $C000, 5
  COMMAND 8, 7                  ; ROM bank 7 at $6000
  STEP OP_CPU, $6000, 7
  COMMAND 8, $C0                ; work RAM
  STEP OP_WRITE, $6000, $31
  STEP OP_CPU, $6000, $31
  COMMAND 2, $44
  STEP OP_PPU, $0800, $44
  COMMAND 12, 1
  STEP OP_SCREENS, 0, layoutHorizontal
  COMMAND $E, <2000             ; IRQ counter 2000: 2001 cycles to pass 0
  COMMAND $F, >2000
  STEP OP_WRITE, $8000, $D
  IRQ_AFTER $A000, $81, 2001
  COMMAND $D, 0
.endmacro
.include "board_check.inc"
