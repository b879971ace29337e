; Counts the resets it went through in $10: power-up clears RAM, so the
; count is 1 after power-up and grows by one with every press of Reset.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  ldx #$FF
  txs
  inc $10
loop:
  jmp loop
nmi:
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
