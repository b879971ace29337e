; Two songs: song 1 a pulse at 439.7 Hz, song 2 one at 1786840 / (16 x 127) = 879.4 Hz.
SONGS = 2
CHIPS = 0
.define TITLE "Two songs"
.include "nsf_header.inc"

.segment "CODE"
INIT:
  tax                    ; the song, 0 up
  lda #$01
  sta $4015
  lda #$BF
  sta $4000
  lda #$08
  sta $4001
  lda periods, x
  sta $4002
  lda #0
  sta $4003
PLAY:
  rts
periods:
  .byte 253, 126
