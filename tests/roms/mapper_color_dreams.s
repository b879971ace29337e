; Color Dreams (mapper 11), 64 KB PRG and 64 KB CHR ROM: both 32 KB PRG banks
; and all eight 8 KB CHR banks through the one register. The finished screen
; shows CHR bank 2, whose font draws green.
;
; CHR: every 1 KB page holds the font and, in tile 63, its page number; banks
; 0 and 4 draw white, 1 and 5 red, 2 and 6 green, 3 and 7 inverted.
.include "mapper_common.inc"

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 4, 8, $B1, $00
  .res 8, 0

.segment "CHARS"
.repeat 64, page
  FONT_PAGE ((page >> 3) .mod 4 <> 1) * $FF, ((page >> 3) .mod 4 = 1 .or (page >> 3) .mod 4 = 2) * $FF, ((page >> 3) .mod 4 = 3) * $FF, page
.endrepeat

.macro PROGRAM
main:
  jsr loadPalette
  jsr runChecks
  lda #$20
  sta $8000
  jmp showResultsForever

  PLAIN_INTERRUPTS

; PRG bank y: $8000 shows 8 KB bank 4y, $E000 (this program) 4y + 3.
checkPrg:
  ldy #0
@next:
  sty $8000
  tya
  asl a
  asl a
  cmp $8000
  bne @fail
  ora #3
  cmp $E000
  bne @fail
  iny
  cpy #2
  bne @next
  lda #0
  sta $8000
  rts
@fail:
  lda #0
  sta $8000
  tya
  ora #$80
  rts

; CHR bank y (bits 4-7): the first page shows marker 8y.
checkChr:
  ldy #0
@next:
  tya
  asl a
  asl a
  asl a
  asl a
  sta $8000
  sty tmp
  lda #$03
  ldx #$F0
  jsr ppuRead
  ldy tmp
  sta tmp2
  tya
  asl a
  asl a
  asl a
  cmp tmp2
  bne @fail
  iny
  cpy #8
  bne @next
  lda #0
  sta $8000
  rts
@fail:
  tya
  ora #$80
  rts

checkVertical:
  lda #<vertical
  ldx #>vertical
  jmp mirrorProbe

checks:
  .word checkPrg, prgText
  .word checkChr, chrText
  .word checkVertical, mirroringText
  .word 0
title:         .byte "COLOR DREAMS (MAPPER 11)", END
prgText:       .byte "PRG 32K BANKS 0-1", END
chrText:       .byte "CHR 8K BANKS 0-7", END
mirroringText: .byte "VERTICAL", END
.endmacro

.repeat 4, i
  PRG_BANK i
.endrepeat
