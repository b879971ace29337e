; VRC7 (mapper 85) channel 0 with the game's own instrument: both operators
; at multiplier 1, instant attack, no decay, sustained; the modulator 47 dB
; down, so the carrier is all but a pure sine. Octave 4, frequency number
; 290: 290 x 16 x (1786840 / 36) / 2^19 = 439.3 Hz.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $50, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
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
  FM $30, $00            ; the game's instrument, volume 0 (loudest)
  FM $10, <290
  FM $20, $18 | >290     ; key on, octave 4
.endmacro
.include "chip_tone.inc"
