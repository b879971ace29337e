; The smallest image: counts frames in $00 from its NMI handler.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  ldx #$FF
  txs
  lda #$80
  sta $2000        ; NMI at vertical blank
loop:
  jmp loop
nmi:
  inc $00
  rti
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
