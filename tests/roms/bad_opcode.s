; Executes one undefined opcode, then spins.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  .byte $02
loop:
  jmp loop
nmi:
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
