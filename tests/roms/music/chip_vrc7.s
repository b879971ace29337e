; VRC7 channel 0, a sine of the file's own instrument: 439.3 Hz.
CHIP_BIT = $02
.define TITLE "VRC7"
.macro FM reg, value
  lda #reg
  sta $9010
  lda #value
  sta $9030
.endmacro
.macro START_CHIP
  FM $00, $21
  FM $01, $21
  FM $02, $3F
  FM $03, $00
  FM $04, $F0
  FM $05, $F0
  FM $06, $00
  FM $07, $00
  FM $30, $00
  FM $10, <290
  FM $20, $18 | >290
.endmacro
.include "music_chip.inc"
