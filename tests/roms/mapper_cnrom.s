; CNROM (mapper 3), 32 KB PRG and four 8 KB CHR ROM banks: each bank in turn
; through its page markers, and the header's horizontal mirroring. The
; finished screen shows CHR bank 1, whose font draws red.
;
; CHR: every 1 KB page holds the font and, in tile 63, its page number; bank
; 0 draws white, 1 red, 2 green, 3 white on black inverted.
.include "mapper_common.inc"

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 2, 4, $30, $00
  .res 8, 0

.segment "CHARS"
.repeat 32, page
  FONT_PAGE ((page >> 3) <> 1) * $FF, ((page >> 3) = 1 .or (page >> 3) = 2) * $FF, ((page >> 3) = 3) * $FF, page
.endrepeat

.macro PROGRAM
main:
  jsr loadPalette
  jsr runChecks
  ldy #1
  sty bankTable + 1
  jmp showResultsForever

  PLAIN_INTERRUPTS

; The value written sits in ROM under its own address (bus conflicts).
bankTable:
  .byte 0, 1, 2, 3

; Bank y: the first page of both pattern tables shows 8y and 8y + 4.
checkBanks:
  ldy #0
@next:
  tya
  sta bankTable, y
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
  ora #4
  sta tmp2
  lda #$13
  ldx #$F0
  jsr ppuRead
  ldy tmp
  cmp tmp2
  bne @fail
  iny
  cpy #4
  bne @next
  lda #0
  sta bankTable
  rts
@fail:
  tya
  ora #$80
  rts

checkHorizontal:
  lda #<horizontal
  ldx #>horizontal
  jmp mirrorProbe

checks:
  .word checkBanks, banksText
  .word checkHorizontal, mirroringText
  .word 0
title:         .byte "CNROM (MAPPER 3)", END
banksText:     .byte "CHR 8K BANKS 0-3", END
mirroringText: .byte "HORIZONTAL", END
.endmacro

.repeat 2, i
  PRG_BANK i
.endrepeat
