; NTDEC 2722 (40): ROM at $6000, one switchable 8 KB bank at $C000, and an
; IRQ 4096 cycles after it starts.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $80, $20, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $6000, 6
  STEP OP_CPU, $8000, 4
  STEP OP_CPU, $A000, 5
  STEP OP_CPU, $E000, 7
  STEP OP_WRITE, $E000, 3
  STEP OP_CPU, $C000, 3
  STEP OP_WRITE, $C000, 1       ; not a register
  STEP OP_CPU, $C000, 3
  IRQ_AFTER $A000, 0, 4096
  STEP OP_WRITE, $8000, 0
.endmacro
.include "board_check.inc"
