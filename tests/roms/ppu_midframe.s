; Changes in the middle of a frame that the renderer must see from the next
; line on. Every frame the NMI restores one picture: a patterned background,
; 64 sprites from page $02 by DMA (8x8, all four palettes, flips, some behind
; the background) and the first palette. The main loop waits for the sprite-0
; hit near the top, then makes the change that byte $10 chooses:
;   0 nothing
;   1 sprites 20-27 rewritten through $2003/$2004
;   2 sprite DMA from page $03 (the sprites moved right, other tiles)
;   3 sprite height switched to 8x16 and back to 8x8 further down
;   4 palette RAM rewritten through $2006/$2007
;   5 emphasis and grey bits of $2001 changed twice, then restored
; The test sets $10 after loading; nothing here writes it.
scenario = $10
counter  = $11

.segment "HEADER"
  .byte "NES", $1A, 2, 1, $01, $00
  .res 8, 0

.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #0
  sta $2000
  sta $2001
vblank1:
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2

  ; name table 0: tiles 3 and 4 by turns, tile 1 under sprite 0; attributes varied
  lda #$20
  sta $2006
  lda #$00
  sta $2006
  ldy #0
  ldx #0
tiles:
  txa
  and #1
  clc
  adc #3
  sta $2007
  inx
  bne tiles
  iny
  cpy #3
  bne tiles
tilesLast:
  txa
  and #1
  clc
  adc #3
  sta $2007
  inx
  cpx #$C0
  bne tilesLast
  ldx #0
attributes:
  txa
  asl a
  asl a
  asl a
  eor #$A5
  stx counter
  adc counter
  sta $2007
  inx
  cpx #64
  bne attributes
  lda #$20             ; row 2, column 12: under sprite 0 (Y 20, X 100)
  sta $2006
  lda #$4C
  sta $2006
  lda #1
  sta $2007
  sta $2007

  ; sprite pages $02 and $03
  ldx #0
copySprites:
  lda spritesA,x
  sta $0200,x
  lda spritesB,x
  sta $0300,x
  inx
  bne copySprites

  jsr restoreFrame
  lda #$80
  sta $2000

main:
  bit $2002
  bvs main             ; until the new frame clears the hit
hit:
  bit $2002
  bvc hit
  ldx #30
  jsr waitLines
  ldx scenario
  beq main
  lda scenarioLow-1,x
  sta counter
  lda scenarioHigh-1,x
  pha
  lda counter
  pha
  rts                  ; to the scenario's routine, which jumps back to main

scenarioLow:
  .byte <(rewriteSprites-1), <(dmaSprites-1), <(tallSprites-1)
  .byte <(rewritePalette-1), <(changeEmphasis-1)
scenarioHigh:
  .byte >(rewriteSprites-1), >(dmaSprites-1), >(tallSprites-1)
  .byte >(rewritePalette-1), >(changeEmphasis-1)

rewriteSprites:
  lda #20 * 4
  sta $2003
  ldx #0
nextByte:
  lda movedSprites,x
  sta $2004
  inx
  cpx #32
  bne nextByte
  jmp main

dmaSprites:
  lda #0
  sta $2003
  lda #$03
  sta $4014
  jmp main

tallSprites:
  lda #$A0
  sta $2000
  ldx #60
  jsr waitLines
  lda #$80
  sta $2000
  jmp main

rewritePalette:
  lda #$3F
  sta $2006
  lda #$00
  sta $2006
  ldx #0
paletteB:
  lda secondPalette,x
  sta $2007
  inx
  cpx #32
  bne paletteB
  jmp main

changeEmphasis:
  lda #$3E             ; red emphasis
  sta $2001
  ldx #30
  jsr waitLines
  lda #$DF             ; green and blue emphasis, grey
  sta $2001
  ldx #30
  jsr waitLines
  lda #$1E
  sta $2001
  jmp main

; About X scanlines of CPU time.
waitLines:
  ldy #22
waitLine:
  dey
  bne waitLine
  dex
  bne waitLines
  rts

; The frame's starting state: palette, sprites by DMA, 8x8, rendering, scroll 0.
restoreFrame:
  lda #$3F
  sta $2006
  lda #$00
  sta $2006
  ldx #0
paletteA:
  lda firstPalette,x
  sta $2007
  inx
  cpx #32
  bne paletteA
  lda #0
  sta $2003
  lda #$02
  sta $4014
  lda #$1E
  sta $2001
  lda #$80
  sta $2000
  lda #0
  sta $2005
  sta $2005
  rts

nmi:
  pha
  txa
  pha
  jsr restoreFrame
  pla
  tax
  pla
  rti
irq:
  rti

.segment "RODATA"
firstPalette:
  .byte $21, $16, $2A, $12,  $21, $27, $1A, $02,  $21, $38, $0C, $24,  $21, $30, $05, $19
  .byte $21, $30, $16, $2B,  $21, $11, $28, $06,  $21, $3C, $14, $0A,  $21, $37, $1C, $2D
secondPalette:
  .byte $0F, $26, $1B, $32,  $0F, $17, $29, $03,  $0F, $36, $0B, $15,  $0F, $20, $08, $39
  .byte $0F, $31, $07, $2C,  $0F, $13, $25, $3A,  $0F, $34, $04, $1D,  $0F, $23, $18, $09

; Sprite 0 over the solid tile, then 63 sprites three lines apart.
spritesA:
  .byte 20, 1, 0, 100
  .repeat 63, i
    .byte 27 + i * 3, 2 + (i .mod 4), ((i * 7) & $C3) | ((i & 8) << 2), (i * 37) & $FF
  .endrep
spritesB:
  .byte 20, 1, 0, 100
  .repeat 63, i
    .byte 27 + i * 3, 5 - (i .mod 4), ((i * 5) & $C3) | ((i & 4) << 3), (i * 37 + 90) & $FF
  .endrep
movedSprites:
  .repeat 8, i
    .byte 150 + i * 4, 2 + (i .mod 4), i & $C3, 16 + i * 28
  .endrep

.segment "VECTORS"
  .word nmi, reset, irq

; Pattern table 0: 0 clear, 1 solid, 2-5 patterns; table 1 ($1000, the
; second half of 8x16 sprites with an odd tile number): 2-5 other patterns.
.segment "CHARS"
  .res 16, $00
  .res 16, $FF
  .byte $FF, $81, $BD, $A5, $A5, $BD, $81, $FF,  $00, $7E, $42, $5A, $5A, $42, $7E, $00
  .byte $AA, $55, $AA, $55, $AA, $55, $AA, $55,  $CC, $CC, $33, $33, $CC, $CC, $33, $33
  .byte $F0, $E1, $C3, $87, $0F, $1E, $3C, $78,  $0F, $0F, $F0, $F0, $FF, $00, $FF, $00
  .byte $18, $3C, $7E, $FF, $FF, $7E, $3C, $18,  $81, $42, $24, $18, $18, $24, $42, $81
  .res $1000 - 6 * 16, $00
  .res 32, $00
  .byte $C3, $C3, $3C, $3C, $C3, $C3, $3C, $3C,  $FF, $00, $FF, $00, $FF, $00, $FF, $00
  .byte $01, $03, $07, $0F, $1F, $3F, $7F, $FF,  $80, $C0, $E0, $F0, $F8, $FC, $FE, $FF
  .byte $99, $66, $99, $66, $99, $66, $99, $66,  $3C, $3C, $3C, $3C, $3C, $3C, $3C, $3C
  .byte $E7, $E7, $00, $E7, $E7, $00, $E7, $E7,  $1E, $2D, $4B, $87, $78, $B4, $D2, $E1
