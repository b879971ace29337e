; MMC5 extended attributes: every tile of the screen is tile 1 (colour 1
; all over) from CHR bank 0, and ExRAM gives column c the palette c AND 3,
; whose colour 1 is red, green, blue and yellow. The picture shows four
; colours in turn across the screen, a column of 8 pixels each.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $50, $00, 0, 0, 0, 0, 0, 0, 0, 0

.segment "ZEROPAGE"
ptr: .res 2

.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  inx
  stx $2000
  stx $2001
@vblank1:
  bit $2002
  bpl @vblank1
@vblank2:
  bit $2002
  bpl @vblank2
  lda #0
  sta $5105               ; every name table CIRAM page 0
  sta $5130
  lda #1
  sta $5101               ; 4 KB CHR banks
  lda #0
  sta $5123
  sta $5127
  sta $512B
  lda #2
  sta $5104               ; ExRAM as RAM while it is filled
  lda #$00
  sta ptr
  lda #$5C
  sta ptr + 1
  ldx #0
@fill:                     ; 1024 bytes: column = offset AND 31
  txa
  and #3
  lsr
  ror
  ror                      ; palette in bits 6-7
  ldy #0
  sta (ptr), y
  inc ptr
  bne @same
  inc ptr + 1
@same:
  inx
  lda ptr + 1
  cmp #$60
  bne @fill
  lda #1
  sta $5104               ; extended attributes
  bit $2002
  lda #$3F
  sta $2006
  lda #$00
  sta $2006
  ldx #0
@palette:
  lda palettes, x
  sta $2007
  inx
  cpx #16
  bne @palette
  bit $2002
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  lda #1
  ldx #0
  ldy #4
@names:                    ; 1024 bytes of tile 1, attributes 1 too (ignored)
  sta $2007
  inx
  bne @names
  dey
  bne @names
  bit $2002
  lda #0
  sta $2005
  sta $2005
  sta $2000
  lda #$0A
  sta $2001               ; background on, left column shown
@forever:
  jmp @forever

nmi:
irq:
  rti

palettes:
  .byte $0F, $16, $0F, $0F, $0F, $2A, $0F, $0F, $0F, $12, $0F, $0F, $0F, $28, $0F, $0F

.segment "VECTORS"
  .word nmi, reset, irq

.segment "CHARS"
  .res 16, 0               ; tile 0
  .res 8, $FF              ; tile 1: colour 1 everywhere
  .res 8, 0
