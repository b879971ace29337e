; Tengen RAMBO-1 (64): the MMC3's registers and R8, R9, RF.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $00, $40, 0, 0, 0, 0, 0, 0, 0, 0
.macro BANK register, value
  STEP OP_WRITE, $8000, register
  STEP OP_WRITE, $8001, value
.endmacro
.macro STEPS
  STEP OP_CPU, $E000, 15
  BANK 6, 3
  BANK 7, 4
  BANK $0F, 5
  STEP OP_CPU, $8000, 3
  STEP OP_CPU, $A000, 4
  STEP OP_CPU, $C000, 5
  BANK $46, 3                   ; PRG mode 1: RF, R6, R7
  STEP OP_CPU, $8000, 5
  STEP OP_CPU, $A000, 3
  BANK $20, $10                 ; 1 KB CHR mode: R0, R8, R1, R9
  BANK $28, $11
  STEP OP_PPU, $0000, $10
  STEP OP_PPU, $0400, $11
  STEP OP_WRITE, $A000, 1
  STEP OP_SCREENS, 0, layoutHorizontal
  STEP OP_WRITE, $C000, 200     ; IRQ latch 200, cycle mode: 202 clocks of 4 cycles
  STEP OP_WRITE, $E001, 0
  IRQ_AFTER $C001, 1, 808
  STEP OP_WRITE, $E000, 0
.endmacro
.include "board_check.inc"
