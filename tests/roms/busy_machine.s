; A machine that keeps every part busy from frame to frame, so that a restored
; state that differs anywhere shows in the picture or the sound:
; CHR RAM tiles, both name tables, scrolling, sprites by DMA, work RAM, all five
; sound channels (pulse 1 with a negating sweep, the DMC looping a sample),
; the frame-counter interrupt and both pads.
.segment "HEADER"
  .byte "NES", $1A, 2, 0, $01, $00   ; 32 KB PRG, CHR RAM, vertical mirroring
  .res 8, 0

.segment "ZEROPAGE"
frame:    .res 1
seed:     .res 2
pad1:     .res 1
pad2:     .res 1
spriteX:  .res 1
spriteY:  .res 1
irqs:     .res 1
ptr:      .res 2
spin:     .res 1

.segment "BSS"
.align 256
oam:      .res 256

.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #$40
  sta $4017          ; frame interrupt off while setting up
  lda #0
  sta $2000
  sta $2001
  sta $4010
vblank1:
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2

  lda #$A5
  sta seed
  lda #$3C
  sta seed+1
  lda #120
  sta spriteX
  sta spriteY

  ; 256 tiles of pattern table 0 and 1 into CHR RAM: byte = i xor (i >> 3) xor page
  lda #$00
  sta $2006
  sta $2006
  ldx #0             ; page
chrPage:
  ldy #0
chrByte:
  tya
  lsr
  lsr
  lsr
  sta ptr
  tya
  eor ptr
  stx ptr
  eor ptr
  sta $2007
  iny
  bne chrByte
  inx
  cpx #$20
  bne chrPage

  ; name table 0: tile = index, name table 1: tile = index xor $5A; attributes too
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  ldx #4
  ldy #0
nt0:
  tya
  sta $2007
  iny
  bne nt0
  dex
  bne nt0
  lda #$24
  sta $2006
  lda #$00
  sta $2006
  ldx #4
nt1:
  tya
  eor #$5A
  sta $2007
  iny
  bne nt1
  dex
  bne nt1

  ; palette
  lda #$3F
  sta $2006
  lda #$00
  sta $2006
  ldx #0
palette:
  lda paletteData, x
  sta $2007
  inx
  cpx #32
  bne palette

  ; sprites: 64 of them spread over the screen
  ldx #0
sprites:
  txa
  asl
  sta oam, x          ; y
  txa
  sta oam+1, x        ; tile
  and #$03
  sta oam+2, x        ; attributes
  txa
  eor #$9C
  sta oam+3, x        ; x
  inx
  inx
  inx
  inx
  bne sprites

  ; sound: every channel on
  lda #$1F
  sta $4015
  lda #$BF            ; pulse 1: duty 2, halt, constant volume 15
  sta $4000
  lda #$AB            ; sweep on, period 2, negate, shift 3
  sta $4001
  lda #$80
  sta $4002
  lda #$02
  sta $4003
  lda #$76            ; pulse 2: duty 1, envelope with loop
  sta $4004
  lda #$00
  sta $4005
  lda #$40
  sta $4006
  lda #$01
  sta $4007
  lda #$C0            ; triangle: linear counter reload 64, control set
  sta $4008
  lda #$60
  sta $400A
  lda #$01
  sta $400B
  lda #$3A            ; noise: halt, volume 10
  sta $400C
  lda #$05
  sta $400E
  lda #$08
  sta $400F
  lda #$4C            ; DMC: loop, rate 12
  sta $4010
  lda #$20
  sta $4011
  lda #<((dmcSample - $C000) / 64)
  sta $4012
  lda #$04            ; 65 bytes
  sta $4013

  lda #$00
  sta $4017          ; 4-step sequence with its interrupt
  cli
  lda #$80
  sta $2000
  lda #$1E
  sta $2001

main:
  ; a pseudo-random walk through work RAM, so the CPU is somewhere else at every frame
  lda seed
  asl
  rol seed+1
  bcc noTap
  eor #$2D
noTap:
  sta seed
  ldy seed+1
  sta $6000, y
  lda seed
  and #$1F
  tay
  lda seed+1
  sta $7F00, y
  inc spin
  jmp main

nmi:
  pha
  txa
  pha
  tya
  pha

  lda #>oam
  sta $4014

  ; a changing tile in name table 0 and one in name table 1
  lda #$20
  sta $2006
  lda frame
  sta $2006
  lda seed
  sta $2007
  lda #$25
  sta $2006
  lda frame
  sta $2006
  lda seed+1
  sta $2007

  ; read both pads
  lda #1
  sta $4016
  lda #0
  sta $4016
  ldx #8
readPads:
  lda $4016
  lsr
  rol pad1
  lda $4017
  lsr
  rol pad2
  dex
  bne readPads

  ; pad 1 moves sprite 0: right, left, down, up (bits 0-3 after the rotation)
  lda pad1
  and #$01
  beq notRight
  inc spriteX
notRight:
  lda pad1
  and #$02
  beq notLeft
  dec spriteX
notLeft:
  lda pad1
  and #$04
  beq notDown
  inc spriteY
notDown:
  lda pad1
  and #$08
  beq notUp
  dec spriteY
notUp:
  lda spriteY
  sta oam
  lda spriteX
  sta oam+3
  lda pad2
  sta oam+5

  ; sound that follows the frame count
  lda frame
  sta $4002
  and #$0F
  sta $400E
  lda frame
  and #$1F
  bne sameNote
  lda #$02
  sta $4003           ; restart pulse 1's length and sweep
  lda frame
  lsr
  sta $400A
  lda #$01
  sta $400B
  lda #$08
  sta $400F
sameNote:
  lda frame
  and #$3F
  bne sameSample
  lda #$1F            ; restart the DMC now and then
  sta $4015
sameSample:

  ; scrolling over both name tables
  lda frame
  sta $2005
  lsr
  sta $2005
  lda frame
  rol
  rol
  and #$01
  ora #$80
  sta $2000

  inc frame
  pla
  tay
  pla
  tax
  pla
  rti

irq:
  pha
  lda $4015           ; acknowledge the frame interrupt
  inc irqs
  lda irqs
  sta $6100
  pla
  rti

.segment "RODATA"
paletteData:
  .byte $0F, $01, $11, $21, $0F, $06, $16, $26, $0F, $09, $19, $29, $0F, $0C, $1C, $2C
  .byte $0F, $14, $24, $34, $0F, $17, $27, $37, $0F, $1A, $2A, $3A, $0F, $02, $12, $30

.segment "DMC"
dmcSample:
  .repeat 65, i
    .byte ((i * 37) .bitxor $A3) .bitand $FF
  .endrepeat

.segment "VECTORS"
  .word nmi, reset, irq
