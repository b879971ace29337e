; Sunsoft 5B (mapper 69) tone A at volume 15, period 8: 1786840 / (32 x 8)
; = 6979.8 Hz would be too high to measure well, so period 127:
; 1786840 / (32 x 127) = 439.7 Hz.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $40, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.macro SOUND reg, value
  lda #reg
  sta $C000
  lda #value
  sta $E000
.endmacro
.macro START_CHIP
  SOUND 0, 127
  SOUND 1, 0
  SOUND 7, $3E           ; tone A on, everything else off
  SOUND 8, $0F           ; volume 15
.endmacro
.include "chip_tone.inc"
