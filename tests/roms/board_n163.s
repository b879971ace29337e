; Namco 163 (19): PRG and CHR banks, name tables, the sound RAM port and
; the IRQ counter's read-back.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $30, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro STEPS
  STEP OP_CPU, $E000, 15
  STEP OP_WRITE, $E000, 2
  STEP OP_WRITE, $E800, 3
  STEP OP_WRITE, $F000, 4
  STEP OP_CPU, $8000, 2
  STEP OP_CPU, $A000, 3
  STEP OP_CPU, $C000, 4
  STEP OP_WRITE, $8800, $12
  STEP OP_PPU, $0400, $12
  STEP OP_WRITE, $C000, $E0     ; name tables: CIRAM 0, 0, 1, 1
  STEP OP_WRITE, $C800, $E0
  STEP OP_WRITE, $D000, $E1
  STEP OP_WRITE, $D800, $E1
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $F800, $80 | $10   ; sound RAM from $10, stepping
  STEP OP_WRITE, $4800, $AB
  STEP OP_WRITE, $4800, $CD
  STEP OP_WRITE, $F800, $80 | $10
  STEP OP_CPU, $4800, $AB
  STEP OP_CPU, $4800, $CD
  STEP OP_WRITE, $5000, $34
  STEP OP_WRITE, $5800, $12
  STEP OP_CPU, $5000, $34
  STEP OP_CPU, $5800, $12
  STEP OP_WRITE, $5000, $00     ; IRQ counter from $7000 up to $7FFF
  IRQ_AFTER $5800, $F0, 4095
  STEP OP_WRITE, $5800, $00
.endmacro
.include "board_check.inc"
