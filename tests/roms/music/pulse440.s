; One song: init starts pulse 1 at 1786840 / (16 x (253 + 1)) = 439.7 Hz.
SONGS = 1
CHIPS = 0
.define TITLE "Pulse 440"
.include "nsf_header.inc"

.segment "CODE"
INIT:
  lda #$01
  sta $4015
  lda #$BF
  sta $4000              ; 50 % duty, length halted, constant volume 15
  lda #$08
  sta $4001
  lda #<253
  sta $4002
  lda #>253
  sta $4003
PLAY:
  rts
