; An NSFe file of three songs, starting at the second: titles, times (1 s,
; 2.5 s, none), fades (none, 1 s, none), the author chunk and a playlist of
; the second and third songs (and a fourth the file does not have). Each song
; is a pulse: 439.7, 879.4 and 555.8 Hz.
.segment "HEADER"
  .byte "NSFE"
  .dword 10
  .byte "INFO"
  .word $8000, init, play
  .byte 0                ; NTSC
  .byte 0                ; no chips
  .byte 3                ; songs
  .byte 1                ; the starting song, 0 up
  .dword programEnd - program
  .byte "DATA"

.segment "CODE"
program:
init:
  tax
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
play:
  rts
periods:
  .byte 253, 126, 200
programEnd:

.segment "TAIL"
  .dword titlesEnd - titles
  .byte "tlbl"
titles:
  .byte "First", 0, "Second", 0, "Third", 0
titlesEnd:
  .dword 12
  .byte "time"
  .dword 1000, 2500, $FFFFFFFF
  .dword 12
  .byte "fade"
  .dword 0, 1000, $FFFFFFFF
  .dword authorsEnd - authors
  .byte "auth"
authors:
  .byte "NSFe tracks", 0, "Somebody", 0, "2027", 0, "Nobody", 0
authorsEnd:
  .dword 3
  .byte "plst"
  .byte 1, 2, 3
  .dword 0
  .byte "NEND"
