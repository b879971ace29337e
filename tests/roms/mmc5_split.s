; MMC5 vertical split: the screen is tile 1 (red) from the CIRAM name table;
; left of column 8 the split shows ExRAM's own name table, tile 2 (green) in
; rows 0-14 and tile 3 (blue) below, scrolled 16 lines down ($5201 = 16), so
; the split turns blue at line 104.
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
  lda #1
  sta $5101               ; 4 KB CHR banks, bank 0 everywhere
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
  ldy #0
@fill:                     ; rows 0-14 tile 2, rows 15-29 tile 3, attributes 0
  lda ptr + 1
  cmp #$5D
  bcc @upper
  lda ptr
  cmp #$E0
  bcs @lower
  lda ptr + 1
  cmp #$5E
  bcc @upper
@lower:
  lda #3
  bne @store
@upper:
  lda #2
@store:
  sta (ptr), y
  inc ptr
  bne @same
  inc ptr + 1
@same:
  lda ptr + 1
  cmp #$5F
  bne @fill
  lda ptr
  cmp #$C0
  bne @fill
@attributes:
  lda #0
  sta (ptr), y
  inc ptr
  bne @attributes
  lda #0
  sta $5104               ; ExRAM as a name table: the split reads it
  lda #$88
  sta $5200               ; split on, left of column 8
  lda #16
  sta $5201
  lda #0
  sta $5202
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
  cpx #4
  bne @palette
  bit $2002
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  ldx #0
  ldy #0
@names:                    ; 960 tiles of 1, then 64 attribute bytes of 0
  lda #1
  cpy #3
  bne @name
  cpx #$C0
  bcc @name
  lda #0
@name:
  sta $2007
  inx
  bne @names
  iny
  cpy #4
  bne @names
  bit $2002
  lda #0
  sta $2005
  sta $2005
  sta $2000
  lda #$0A
  sta $2001
@forever:
  jmp @forever

nmi:
irq:
  rti

palettes:
  .byte $0F, $16, $2A, $12

.segment "VECTORS"
  .word nmi, reset, irq

.segment "CHARS"
  .res 16, 0               ; tile 0
  .res 8, $FF              ; tile 1: colour 1
  .res 8, 0
  .res 8, 0                ; tile 2: colour 2
  .res 8, $FF
  .res 8, $FF              ; tile 3: colour 3
  .res 8, $FF
