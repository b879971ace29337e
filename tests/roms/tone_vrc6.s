; VRC6 (mapper 24) pulse 1 at volume 15, 50 % duty (duty 7: eight of sixteen
; steps), period 253: 1786840 / (16 x 254) = 439.7 Hz, as the 2A03's.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $80, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.macro START_CHIP
  lda #$00
  sta $9003            ; no halt, periods as written
  lda #$7F
  sta $9000            ; duty 7, volume 15
  lda #<253
  sta $9001
  lda #$80 | >253
  sta $9002
.endmacro
.include "chip_tone.inc"
