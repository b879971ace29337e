; VRC7 (mapper 85): one sustained note of the game's instrument with vibrato
; on the carrier, the modulator silent (attack rate 0). Octave 6, frequency
; number 127: 254 x 64 x (1786840 / 36) / 2^20 = 769.5 Hz. The number's top
; three bits are 1, so the vibrato adds 1 to the doubled number for one step
; of eight and takes 1 off for another: +-0.39 %, 6.06 times a second.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $50, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.include "chip_tones.inc"
.macro START_CHIP
  FM $00, $21
  FM $01, $61            ; vibrato, sustained, multiplier 1
  FM $02, $3F
  FM $03, $00
  FM $04, $00            ; the modulator never rises
  FM $05, $F0
  FM $06, $00
  FM $07, $00
  FM $30, $00            ; the game's instrument, volume 0 (loudest)
  FM $10, <127
  FM $20, $10 | 6 << 1 | >127
.endmacro
.include "chip_tone.inc"
