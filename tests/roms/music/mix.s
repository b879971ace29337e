; Song 1: pulse 1 at 439.7 Hz and the triangle; song 2: the same pulse alone.
SONGS = 2
CHIPS = 0
.define TITLE "Mix"
.include "nsf_header.inc"

.segment "CODE"
INIT:
  pha
  lda #$05
  sta $4015              ; pulse 1 and the triangle
  lda #$BF
  sta $4000
  lda #$08
  sta $4001
  lda #<253
  sta $4002
  lda #>253
  sta $4003
  pla
  bne done               ; song 2: no triangle
  lda #$FF
  sta $4008              ; linear counter held
  lda #<200
  sta $400A
  lda #>200
  sta $400B
done:
PLAY:
  rts
