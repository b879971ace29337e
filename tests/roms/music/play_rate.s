; Play is called at 120 Hz, twice a frame: it counts its calls in $00-$01,
; and init leaves 0 there. The song number init was given goes to $02, the
; TV system to $03.
SONGS = 3
CHIPS = 0
PLAY_MICROSECONDS = 8333
.define TITLE "Play rate"
.include "nsf_header.inc"

.segment "CODE"
INIT:
  sta $02
  stx $03
  lda #0
  sta $00
  sta $01
  rts
PLAY:
  inc $00
  bne :+
  inc $01
: rts
