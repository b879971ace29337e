; 64 sprites that move every frame, bouncing off the picture's edges, over a
; tiled background: a sprite-heavy load for the renderer and for the frame
; rate. The main loop moves the sprites and waits for the NMI, which copies
; them to sprite memory by DMA.
;   $00 NMI count, $0200-$02FF the sprites, $0300-$037F their speeds
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0

.segment "ZEROPAGE"
frame: .res 1
seed:  .res 1

.segment "CODE"
oam = $0200
speedX = $0300
speedY = $0340

reset:
  sei
  cld
  ldx #$FF
  txs
  inx
  stx $2000
  stx $2001
  stx frame
vblank1:
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2

  ; palette: a dark backdrop, a grey background tile, four sprite colours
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

  ; name table 0: tile 1 in a checkerboard, attributes 0
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  ldy #0
  ldx #4
fill:
  tya
  and #1
  sta $2007
  iny
  bne fill
  dex
  bne fill

  ; the sprites: spread over the picture at random, each with its own speeds
  ; and colour
  lda #$A7
  sta seed
  ldx #0
place:
  jsr random
  sta oam + 3, x          ; x
  jsr random
  and #$BF
  adc #16
  sta oam, x              ; y
  lda #2
  sta oam + 1, x          ; tile
  txa
  lsr a
  lsr a
  and #3
  sta oam + 2, x          ; palette
  inx
  inx
  inx
  inx
  bne place
  ldx #63
speeds:
  jsr random
  and #3
  clc
  adc #1
  sta speedX, x
  jsr random
  and #1
  clc
  adc #1
  sta speedY, x
  dex
  bpl speeds

  lda #0
  sta $2005
  sta $2005
  lda #$80                ; NMI on, background and sprites from table 0
  sta $2000
  lda #$1E
  sta $2001

main:
  lda frame
wait:
  cmp frame
  beq wait
  jsr moveSprites
  jmp main

; Every sprite moves by its speeds and turns at the edges.
moveSprites:
  ldx #0
  ldy #0
move:
  lda oam + 3, x
  clc
  adc speedX, y
  sta oam + 3, x
  cmp #248
  bcc xInside
  lda speedX, y
  eor #$FF
  adc #0
  sta speedX, y
xInside:
  lda oam, x
  clc
  adc speedY, y
  sta oam, x
  cmp #224
  bcc yInside
  lda speedY, y
  eor #$FF
  adc #0
  sta speedY, y
yInside:
  iny
  inx
  inx
  inx
  inx
  bne move
  rts

; The next number of an 8-bit linear feedback shift register, in A.
random:
  lda seed
  asl a
  bcc :+
  eor #$1D
: sta seed
  rts

nmi:
  pha
  lda #0
  sta $2003
  lda #>oam
  sta $4014
  inc frame
  pla
  rti

irq:
  rti

.segment "RODATA"
paletteData:
  .byte $0F, $00, $10, $20,  $0F, $00, $10, $20,  $0F, $00, $10, $20,  $0F, $00, $10, $20
  .byte $0F, $16, $27, $30,  $0F, $1A, $2A, $30,  $0F, $12, $22, $30,  $0F, $14, $24, $30

.segment "VECTORS"
  .word nmi, reset, irq

.segment "CHARS"
  ; tile 0: empty; tile 1: a grey dot pattern; tile 2: a ball
  .res 16, $00
  .byte $00, $00, $18, $3C, $3C, $18, $00, $00,  $00, $00, $00, $00, $00, $00, $00, $00
  .byte $3C, $7E, $FF, $FF, $FF, $FF, $7E, $3C,  $00, $3C, $7E, $7E, $7E, $7E, $3C, $00
