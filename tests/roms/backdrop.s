; Background rendering on with empty tiles: every pixel shows the backdrop,
; palette entry 0 = $21.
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
  bit $2002
@vblank:
  bit $2002
  bpl @vblank
  lda #$3F
  sta $2006
  lda #$00
  sta $2006
  lda #$21
  sta $2007
  lda #0
  sta $2005
  sta $2005
  lda #$0A              ; background on, left column shown
  sta $2001
loop:
  jmp loop
nmi:
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
