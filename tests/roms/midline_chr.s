; CHR bank switches in the middle of lines. Every frame the program switches
; the background's patterns to bank B and, 37 cycles later, back to bank A,
; about 195 times in a loop whose turns are shorter than a line, so that the
; switches walk across the lines. Every tile is tile 0: colour 1 in bank A,
; colour 2 in bank B, so each column shows which bank each of its two
; pattern fetches read.
;
; One image for two boards: as CNROM (mapper 3, the header's) a write of 9
; to $8001 selects the 8 KB bank 1 and a write of 0 to $8003 bank 0; as MMC3
; (mapper 4) the write of 0 to $8000 selects R0 and the writes to $8001 and
; $8003 set it to the 1 KB pages 8 and 0 (the same bytes, at $2000 and $0000).
; The values sit in ROM under their addresses (bus conflicts).

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 2, 2, $30, $00
  .res 8, 0

.segment "BANKS"
selectR0: .byte 0
bankB:    .byte 9
          .byte 0
bankA:    .byte 0

.segment "CHARS"
  .res 8, $FF  ; bank A, tile 0: low plane set
  .res 8, $00
  .res $2000 - 16, 0
  .res 8, $00  ; bank B, tile 0: high plane set
  .res 8, $FF

.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #0
  sta $2000
  sta $2001
  sta selectR0
  sta bankA
  bit $2002
@vblank1:
  bit $2002
  bpl @vblank1
@vblank2:
  bit $2002
  bpl @vblank2
  lda #$3F
  sta $2006
  lda #$00
  sta $2006
  ldx #0
@palette:
  lda palette, x
  sta $2007
  inx
  cpx #4
  bne @palette
  ; Name table 0 and its attributes all 0.
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  tax
  ldy #4
@names:
  sta $2007
  inx
  bne @names
  dey
  bne @names

frame:
  bit $2002
  bpl frame
  lda #0
  sta $2005
  sta $2005
  sta $2000
  lda #$0A  ; background on, also in the left 8 pixels
  sta $2001
  ldy #0
@turn:
  lda #9
  sta bankB
  ldx #6
@inB:
  dex
  bne @inB
  lda #0
  sta bankA
  ldx #10
@inA:
  dex
  bne @inA
  iny
  cpy #220
  bne @turn
  jmp frame

nothing:
  rti

palette:
  .byte $0F, $16, $2A, $30

.segment "VECTORS"
  .word nothing, reset, nothing
