; MMC5 ExRAM as code: init copies a routine that starts the MMC5's pulse 1
; (439.7 Hz) to $5C00 and calls it there.
SONGS = 1
CHIPS = $08
.define TITLE "ExRAM code"
.include "nsf_header.inc"

.segment "CODE"
INIT:
  ldx #0
: lda routine, x
  sta $5C00, x
  inx
  cpx #routineEnd - routine
  bne :-
  jsr $5C00
PLAY:
  rts

; Assembled for $5C00; it uses no address of its own.
routine:
  lda #$01
  sta $5015
  lda #$BF
  sta $5000
  lda #<253
  sta $5002
  lda #>253
  sta $5003
  rts
routineEnd:
