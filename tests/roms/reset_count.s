; Counts the resets it went through in $10: power-up clears RAM, so the
; count is 1 after power-up and grows by one with every press of Reset.
; $11 keeps P as the last reset left it (pushed, so with B and bit 5).
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  php
  pla
  sta $11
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
