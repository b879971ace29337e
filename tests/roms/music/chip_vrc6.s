; VRC6 pulse 1 at volume 15, duty 7 (8 of 16 steps), period 253: 439.7 Hz.
CHIP_BIT = $01
.define TITLE "VRC6"
.macro START_CHIP
  lda #$00
  sta $9003
  lda #$7F
  sta $9000
  lda #<253
  sta $9001
  lda #$80 | >253
  sta $9002
.endmacro
.include "music_chip.inc"
