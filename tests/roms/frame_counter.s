; Counts loop passes between NMIs, so a run shows how many CPU cycles a
; frame gives: $12/$13 the passes of the last whole frame, $14 the frames.
; Also leaves a pattern in work RAM: $6000+i = i, $7FFF = $A5.
count  = $10
last   = $12
frames = $14

.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  inx
@pattern:
  txa
  sta $6000, x
  inx
  bne @pattern
  lda #$A5
  sta $7FFF
  lda #0
  sta count
  sta count + 1
  lda #$80
  sta $2000
loop:                   ; 8 cycles a pass while the low byte does not wrap
  inc count
  bne loop
  inc count + 1
  jmp loop
nmi:
  pha
  lda count
  sta last
  lda count + 1
  sta last + 1
  lda #0
  sta count
  sta count + 1
  inc frames
  pla
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
