; Stopping places for the debugger, one of each kind, run once a frame:
; nested subroutines, a zero-page write and read, a read from a ROM table,
; the same routine address in two PRG banks, an undocumented opcode, and the NMI
; and APU frame IRQ handlers. UxROM (mapper 2), two PRG banks, CHR RAM.

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 2, 0, $21, $00
  .res 8, 0

.segment "ZEROPAGE"
target:  .res 1                 ; $00: written once a frame
value:   .res 1                 ; $01: read once a frame
frames:  .res 1                 ; $02: counted by the NMI
calls:   .res 1                 ; $03: counted by the banked routines
depth:   .res 1                 ; $04: set by the nested routines

; Bank 0 and bank 1 both begin with a routine, seen at $8000 when mapped there.
.segment "BANK0"
bankRoutine0:
  inc calls
  lda #$B0
  rts

.segment "CODE"
bankRoutine1:
  inc calls
  lda #$B1
  rts

reset:
  sei
  cld
  ldx #$FF
  txs
  lda #$00
  sta $4017                     ; frame interrupt on, four-step sequence
  bit $2002
@vblank:
  bit $2002
  bpl @vblank
  lda #$80
  sta $2000                     ; NMI on

main:
  jsr outer
afterOuter:
  lda #0
  sta bankTable                 ; bank 0 at $8000
  jsr $8000
afterBank0:
  lda #1
  sta bankTable + 1             ; bank 1 at $8000
  jsr $8000
afterBank1:
  lda #$5A
writeTarget:
  sta target
readValue:
  lda value
  ldx #2
readTable:
  lda romTable, x
undefined:
  .byte $1A  ; an undocumented one-byte NOP
  lda frames
@wait:
  cmp frames
  beq @wait
  jmp main

outer:
  lda #1
  sta depth
  jsr inner
afterInner:
  lda #0
  sta depth
outerReturn:
  rts

inner:
  lda #2
  sta depth
  rts

nmi:
  inc frames
  rti

irq:
  bit $4015                     ; acknowledges the frame interrupt
  rti

bankTable:
  .byte 0, 1
romTable:
  .byte $10, $11, $12, $13

.segment "VECTORS"
  .word nmi, reset, irq
