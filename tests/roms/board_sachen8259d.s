; Sachen 8259D (137): four 1 KB CHR banks with their high bits gathered in
; registers 4 and 6, the last 4 KB of CHR ROM at $1000.
.define HEADER_BYTES .byte "NES", $1A, 8, 16, $90, $80, 0, 0, 0, 0, 0, 0, 0, 0
.macro REG number, value
  STEP OP_WRITE, $4100, number
  STEP OP_WRITE, $4101, value
.endmacro
.macro STEPS
  REG 5, 1                      ; 32 KB bank 1
  STEP OP_CPU, $8000, 4
  REG 0, 5
  STEP OP_PPU, $0000, 5
  REG 1, 3
  REG 4, 5                      ; bit 4 of banks 1 and 3
  STEP OP_PPU, $0400, 19
  REG 3, 2
  REG 6, 1                      ; bit 3 of bank 3
  STEP OP_PPU, $0C00, 26
  STEP OP_PPU, $1000, 124
  STEP OP_PPU, $1C00, 127
  REG 7, 4                      ; page 0, then three of page 1
  STEP OP_SCREENS, 0, %11111100
.endmacro
.include "board_check.inc"
