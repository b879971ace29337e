; N-32 (50): ROM at $6000, the bank at $C000 from scrambled bits of a
; register at $4020, and an IRQ 4096 cycles after it starts.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $20, $30, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $6000, 15
  STEP OP_CPU, $8000, 8
  STEP OP_CPU, $A000, 9
  STEP OP_CPU, $E000, 11
  STEP OP_WRITE, $4020, 1       ; bit 0 is bank bit 2
  STEP OP_CPU, $C000, 4
  STEP OP_WRITE, $4022, 6       ; bits 1-2 are bank bits 0-1
  STEP OP_CPU, $C000, 3
  STEP OP_WRITE, $4100, 8       ; A5 clear: not the register
  STEP OP_CPU, $C000, 3
  IRQ_AFTER $4120, 1, 4096
  STEP OP_WRITE, $4120, 0
.endmacro
.include "board_check.inc"
