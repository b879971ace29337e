; Known video memory for the viewers: a palette, tiles in both pattern
; tables, two name tables with attributes (written at $2000 and $2C00, so
; vertical mirroring shows them side by side and horizontal one above the
; other), sprite 5, then rendering with the background from pattern table 1.
;   $00 NMI count
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $01, $00      ; vertical mirroring
  .res 8, 0
.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  inx
  stx $2000
  stx $2001
  stx $00
vblank1:
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2

  lda #$3F
  ldx #$00
  jsr setAddress
  ldx #0
palette:
  lda paletteData, x
  sta $2007
  inx
  cpx #32
  bne palette

  lda #$20
  jsr clearScreen
  lda #$2C
  jsr clearScreen

  ; screen A ($2000): tile 1 in each quadrant of the first attribute block,
  ; tile 2 in the bottom-right corner
  ldy #0
places:
  lda placeData, y
  beq sprites
  sta $2006
  lda placeData + 1, y
  sta $2006
  lda placeData + 2, y
  sta $2007
  iny
  iny
  iny
  bne places

sprites:
  ldx #0
  lda #$F8
hide:
  sta $0200, x
  inx
  bne hide
  ldx #3
sprite5:
  lda sprite5Data, x
  sta $0214, x
  dex
  bpl sprite5
  lda #0
  sta $2003
  lda #$02
  sta $4014

  bit $2002
  lda #0
  sta $2005
  sta $2005
  lda #$1E
  sta $2001
  lda #$90           ; NMI on, background from pattern table 1
  sta $2000
main:
  jmp main

; The PPU address A (high), X (low).
setAddress:
  bit $2002
  sta $2006
  stx $2006
  rts

; 1 KB of zeros at the screen whose address high byte is A.
clearScreen:
  ldx #0
  jsr setAddress
  lda #0
  ldy #4
@outer:
  ldx #0
@inner:
  sta $2007
  inx
  bne @inner
  dey
  bne @outer
  rts

nmi:
  inc $00
  rti
irq:
  rti

paletteData:
  .byte $21, $16, $2A, $12,  $01, $06, $1A, $02,  $02, $27, $37, $07,  $03, $30, $00, $10
  .byte $21, $14, $24, $34,  $01, $15, $25, $35,  $02, $19, $0F, $39,  $03, $1C, $2C, $3C

; address high, low, value; ends at a high byte of 0
placeData:
  .byte $20, $00, $01       ; row 0, column 0: palette 0
  .byte $20, $02, $01       ; row 0, column 2: palette 1
  .byte $20, $40, $01       ; row 2, column 0: palette 2
  .byte $20, $42, $01       ; row 2, column 2: palette 3
  .byte $23, $C0, %11100100
  .byte $23, $BF, $02       ; row 29, column 31
  .byte $23, $FF, %00000100 ; its palette: 1
  .byte $2D, $94, $02       ; screen B: row 12, column 20
  .byte $2F, $DD, $03       ; its palette: 3
  .byte 0

sprite5Data:
  .byte $20, $01, $43, $F8

.segment "VECTORS"
  .word nmi, reset, irq

.segment "CHARS"
; pattern table 0: tile 1 all colour 3, tile 2 a diagonal of colour 2
  .res 16, $00
  .res 16, $FF
  .res 8, $00
  .byte $80, $40, $20, $10, $08, $04, $02, $01
  .res $1000 - 48, $00
; pattern table 1: tile 1 columns of colours 0 1 2 3 0 1 2 3, tile 2 a diagonal of colour 1
  .res 16, $00
  .res 8, $55
  .res 8, $33
  .byte $80, $40, $20, $10, $08, $04, $02, $01
  .res 8, $00
