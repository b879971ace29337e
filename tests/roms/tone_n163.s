; Namco 163 (mapper 19) with one channel: a 16-sample square wave (eight
; samples of 15, eight of 0) at volume 15, frequency 3873:
; 3873 x 1786840 / (15 x 65536 x 16) = 440.0 Hz.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $30, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.macro RAM address, value
  lda #address
  sta $F800
  lda #value
  sta $4800
.endmacro
.macro START_CHIP
  .repeat 4, i
    RAM i, $FF         ; samples 0-7: 15
  .endrepeat
  .repeat 4, i
    RAM 4 + i, $00     ; samples 8-15: 0
  .endrepeat
  RAM $78, <3873
  RAM $7A, >3873
  RAM $7C, $F0         ; length 256 - $F0 = 16, frequency bits 16-17 clear
  RAM $7E, $00         ; the wave at sample 0
  RAM $7F, $0F         ; one channel, volume 15
.endmacro
.include "chip_tone.inc"
