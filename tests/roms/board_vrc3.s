; Konami VRC3 (73): 16 KB PRG at $8000 and its cycle counter, 16 and 8 bits
; wide, counting up from the reload value to the request.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $90, $40, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $C000, 14
  STEP OP_WRITE, $F000, 3
  STEP OP_CPU, $8000, 6
  STEP OP_CPU, $A000, 7
  STEP OP_WRITE, $8000, $0      ; reload $F830: 2000 cycles to pass $FFFF
  STEP OP_WRITE, $9000, $3
  STEP OP_WRITE, $A000, $8
  STEP OP_WRITE, $B000, $F
  IRQ_AFTER $C000, 2, 2000
  STEP OP_WRITE, $C000, 0
  IRQ_AFTER $C000, 6, 208       ; 8 bits: from $30 past $FF
  STEP OP_WRITE, $C000, 0
.endmacro
.include "board_check.inc"
