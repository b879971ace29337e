; UxROM (mapper 2): every 16 KB bank at $8000 in turn, the last bank fixed at
; $C000, the header's vertical mirroring, CHR RAM. Writes go to a table whose
; byte equals the value written, as bus conflicts require.
.include "mapper_common.inc"

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 8, 0, $21, $00
  .res 8, 0

.macro PROGRAM
main:
  jsr loadPalette
  jsr loadFont
  jsr runChecks
  jmp showResultsForever

  PLAIN_INTERRUPTS

bankTable:
  .byte 0, 1, 2, 3, 4, 5, 6, 7

checkPrg:
  ldy #0
@next:
  tya
  sta bankTable, y
  asl a
  cmp $8000
  bne @fail
  ora #1
  cmp $A000
  bne @fail
  lda $C000
  cmp #14
  bne @fail
  lda $E000
  cmp #15
  bne @fail
  iny
  cpy #8
  bne @next
  lda #0
  sta bankTable
  rts
@fail:
  tya
  ora #$80
  rts

checkChrRam:
  ldy #$5A
  lda #$0F
  ldx #$F0
  jsr ppuWrite
  ldy #$A5
  lda #$1F
  ldx #$F0
  jsr ppuWrite
  lda #$0F
  ldx #$F0
  jsr ppuRead
  cmp #$5A
  bne @fail
  lda #$1F
  ldx #$F0
  jsr ppuRead
  cmp #$A5
  bne @fail
  lda #0
@fail:
  rts

checkVertical:
  lda #<vertical
  ldx #>vertical
  jmp mirrorProbe

CHR_RAM_FONT

checks:
  .word checkPrg, prgText
  .word checkVertical, mirroringText
  .word checkChrRam, chrRamText
  .word 0
title:         .byte "UXROM (MAPPER 2)", END
prgText:       .byte "PRG 16K AT 8000", END
mirroringText: .byte "VERTICAL MIRRORING", END
chrRamText:    .byte "CHR RAM", END
.endmacro

.repeat 8, i
  PRG_BANK i
.endrepeat
