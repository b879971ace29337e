; Executes one undocumented opcode (a one-byte NOP), then spins.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  .byte $1A
loop:
  jmp loop
nmi:
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
