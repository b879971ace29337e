; FDS: a square wave (32 steps at 63, 32 at 0) at full volume, pitch 1033:
; 1786840 x 1033 / (64 x 65536) = 440.1 Hz.
CHIP_BIT = $04
.define TITLE "FDS"
.macro START_CHIP
  lda #$80
  sta $4089              ; the wave may be written
  ldx #0
: lda #63
  cpx #32
  bcc :+
  lda #0
: sta $4040, x
  inx
  cpx #64
  bne :--
  lda #$00
  sta $4089              ; full master volume
  lda #$80
  sta $4087              ; no modulation
  sta $4084
  lda #$A0
  sta $4080              ; volume gain 32
  lda #<1033
  sta $4082
  lda #>1033
  sta $4083
.endmacro
.include "music_chip.inc"
