; Bank switching through $5FF8-$5FFF: $9000 starts with bank 1, whose period
; gives 879.4 Hz; init switches bank 2 in through $5FF9 and plays its period,
; 439.7 Hz. $8000-$FFFF show banks 0, 1, 0, 0, 0, 0, 0, 0 at first.
SONGS = 1
CHIPS = 0
HAS_BANKS = 1
.define BANKS 0, 1, 0, 0, 0, 0, 0, 0
.define TITLE "Banks"
.include "nsf_header.inc"

.segment "CODE"
INIT:
  lda #2
  sta $5FF9
  lda #$01
  sta $4015
  lda #$BF
  sta $4000
  lda #$08
  sta $4001
  lda period
  sta $4002
  lda #0
  sta $4003
PLAY:
  rts

.segment "BANK1"
period:
  .byte 126
.segment "BANK2"
  .byte 253
