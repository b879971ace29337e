; A known layout for the code/data log: code run once at $8000, a table at
; $E000 read directly (bytes 0 and 2) and through a pointer (byte 3), a jump
; through a vector to code that loops, and two CHR bytes ($0010, $0011) read
; through $2007 with rendering off. NROM, 32 KB PRG, 8 KB CHR.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0

.segment "ZEROPAGE"
pointer: .res 2

.segment "CODE"
reset:
  sei
  ldx #$00
  lda table, x
  ldx #$02
  lda table, x
  lda #<table
  sta pointer
  lda #>table
  sta pointer + 1
  ldy #$03
  lda (pointer), y
  lda #$00
  sta $2006
  lda #$10
  sta $2006
  lda $2007
  lda $2007
  jmp (vector)
target:
  jmp target
vector:
  .word target
codeEnd:

.segment "TABLE"
table:
  .byte 1, 2, 3, 4

.segment "VECTORS"
  .word reset, reset, reset
