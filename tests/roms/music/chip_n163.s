; Namco 163 channel 7: a 16-sample square at volume 15, 440 Hz.
CHIP_BIT = $10
.define TITLE "Namco 163"
.macro RAM address, value
  lda #address
  sta $F800
  lda #value
  sta $4800
.endmacro
.macro START_CHIP
  .repeat 4, i
    RAM i, $FF
  .endrepeat
  .repeat 4, i
    RAM 4 + i, $00
  .endrepeat
  RAM $78, <3873
  RAM $7A, >3873
  RAM $7C, $F0
  RAM $7E, $00
  RAM $7F, $0F
.endmacro
.include "music_chip.inc"
