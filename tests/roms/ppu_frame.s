; A whole picture through the PPU registers: palette and name table written
; and read back through $2006/$2007, sprites by $4014 DMA, rendering with the
; NMI on, and a main loop that counts sprite-0 hits, one per frame.
;   $00 NMI count, $01 sprite-0 hits, $02 name-table byte read back (1),
;   $03 palette byte read back ($16)
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $01, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #0
  sta $2000
  sta $2001
  sta $00
  sta $01
vblank1:
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2

  ; backdrop $21, background colour 3 $16, sprite colour 1 $30
  lda #$3F
  sta $2006
  lda #$00
  sta $2006
  lda #$21
  sta $2007
  lda #$00
  sta $2007
  sta $2007
  lda #$16
  sta $2007
  lda #$3F
  sta $2006
  lda #$11
  sta $2006
  lda #$30
  sta $2007
  lda #$3F
  sta $2006
  lda #$03
  sta $2006
  lda $2007          ; palette reads arrive at once
  sta $03

  ; name table 0 and its attributes cleared, tile 1 at row 10, column 16
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  ldx #4
  ldy #0
clear:
  sta $2007
  iny
  bne clear
  dex
  bne clear
  lda #$21
  sta $2006
  lda #$50
  sta $2006
  lda #1
  sta $2007
  lda #$21
  sta $2006
  lda #$50
  sta $2006
  lda $2007          ; the stale buffer
  lda $2007          ; the byte itself
  sta $02

  ; sprite 0 over the right half of that tile, sprite 1 alone
  ldx #0
  lda #$F8
hide:
  sta $0200,x
  inx
  bne hide
  lda #79
  sta $0200
  lda #2
  sta $0201
  lda #0
  sta $0202
  lda #132
  sta $0203
  lda #40
  sta $0204
  lda #2
  sta $0205
  lda #0
  sta $0206
  lda #40
  sta $0207
  lda #0
  sta $2003
  lda #$02
  sta $4014

  lda #0
  sta $2005
  sta $2005
  lda #$1E
  sta $2001
  lda #$80
  sta $2000
main:
  bit $2002
  bvs main           ; until the new frame clears the hit
hit:
  bit $2002
  bvc hit
  inc $01
  jmp main

nmi:
  inc $00
  rti
irq:
  rti

.segment "VECTORS"
  .word nmi, reset, irq

.segment "CHARS"
  .res 16, $00       ; tile 0: transparent
  .res 16, $FF       ; tile 1: colour 3
  .res 8, $FF        ; tile 2: colour 1
  .res 8, $00
