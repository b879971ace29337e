; Plays a square wave of 440 Hz on pulse 1 and then spins.
; 1786840 / (16 x (253 + 1)) = 439.7 Hz at the sample buffer's NTSC clock.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #$40
  sta $4017        ; four-step sequence, no frame interrupts
  lda #$01
  sta $4015        ; pulse 1 only
  lda #$BF
  sta $4000        ; 50 % duty, length halted, constant volume 15
  lda #$08
  sta $4001        ; sweep off
  lda #<253
  sta $4002
  lda #>253
  sta $4003
spin:
  jmp spin
nmi:
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
