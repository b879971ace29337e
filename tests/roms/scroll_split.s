; A scroll split at about line 100: the NMI sets the scroll to 0, the main
; loop waits some 14,000 cycles and then scrolls 128 dots to the right.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $01, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  ldx #$FF
  txs
  bit $2002
vblank1:
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2
  lda #$0A             ; background on, its left column too
  sta $2001
  lda #$80
  sta $2000
main:
  lda $00
wait:
  cmp $00
  beq wait             ; until the NMI has run
  ldx #11
outer:
  ldy #0
inner:
  dey
  bne inner
  dex
  bne outer
split:
  lda #$80
  sta $2005
  lda #$00
  sta $2005
  jmp main
nmi:
  bit $2002
  lda #0
  sta $2005
  sta $2005
  lda #$80
  sta $2000
  inc $00
  rti
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
