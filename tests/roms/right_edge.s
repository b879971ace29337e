; Tile 1 (colour 3, $16) over the whole screen in front of the backdrop $21.
; Every NMI writes $2001 from $10, which starts as $08 (background on, its
; leftmost 8 pixels hidden), so a test changes the mask between frames.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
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
  lda #$08
  sta $10
vblank1:
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2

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

  ; name table 0: 960 tiles 1, then 64 attribute bytes 0
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  lda #1
  ldx #3
  ldy #0
pages:
  sta $2007
  iny
  bne pages
  dex
  bne pages
  ldy #192
rest:
  sta $2007
  dey
  bne rest
  lda #0
  ldy #64
attributes:
  sta $2007
  dey
  bne attributes

  lda #0
  sta $2005
  sta $2005
  lda #$80
  sta $2000
main:
  jmp main

nmi:
  pha
  lda $10
  sta $2001
  lda #0
  sta $2005
  sta $2005
  pla
  rti
irq:
  rti

.segment "VECTORS"
  .word nmi, reset, irq

.segment "CHARS"
  .res 16, $00       ; tile 0: transparent
  .res 16, $FF       ; tile 1: colour 3
