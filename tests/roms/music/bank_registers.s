; Every bank register switches its own 4 KB window. The program is bank 0,
; shown at $F000 throughout; bank N of the file's eleven is filled with N.
; Init gives register k bank k + 2 and copies the first byte each window then
; shows to $00 + k: $5FF8-$5FFE and $8000-$E000 in seven steps, or, with FDS
; (whose RAM $5FF6 and $5FF7 load too), $5FF6-$5FFE and $6000-$E000 in nine.
; Then it writes $A5 to RAM and reads it back to the next byte of $00: at
; $6000, or with FDS at $9000, which FDS RAM leaves writable.
SONGS = 1
HAS_BANKS = 1
LOAD_ADDRESS = $F000
.ifdef FDS
CHIPS = $04
FIRST_REGISTER = $5FF6
FIRST_WINDOW = $6000
WINDOWS = 9
WRITTEN = $9000
.else
CHIPS = 0
FIRST_REGISTER = $5FF8
FIRST_WINDOW = $8000
WINDOWS = 7
WRITTEN = $6000
.endif
; $5FFF starts at bank 0, and so does an FDS file's $5FF7 (the last byte).
.define BANKS 1, 1, 1, 1, 1, 1, 1, 0
.define TITLE "Bank registers"
.include "nsf_header.inc"

.segment "CODE"
INIT:
  ldx #0
: txa
  clc
  adc #2
  sta FIRST_REGISTER, x
  inx
  cpx #WINDOWS
  bne :-
.repeat WINDOWS, k
  lda FIRST_WINDOW + k * $1000
  sta k
.endrepeat
  lda #$A5
  sta WRITTEN
  lda WRITTEN
  sta WINDOWS
PLAY:
  rts
