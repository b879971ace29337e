; MMC2 (mapper 9), 128 KB PRG and 128 KB CHR ROM: the 8 KB PRG bank at $8000
; with the last three fixed, the CHR banks of both latches, mirroring; then a
; line of text whose colour the latch of the background's table changes in
; the middle of the line: tile $FD switches to the red bank, $FE back to white.
;
; CHR: 4 KB bank k draws white when k mod 4 is 0, red 1, green 2, inverted 3;
; tile 63 of each 1 KB page holds the page number; tiles $FD and $FE are blank.
.include "mapper_common.inc"

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 8, 16, $90, $00
  .res 8, 0

.segment "CHARS"
.repeat 128, page
  FONT_PAGE ((page >> 2) .mod 4 <> 1) * $FF, ((page >> 2) .mod 4 = 1 .or (page >> 2) .mod 4 = 2) * $FF, ((page >> 2) .mod 4 = 3) * $FF, page
.endrepeat

.macro PROGRAM
main:
  jsr loadPalette
  jsr runChecks
  lda #4              ; latch 0: $FD green, $FE white
  sta $B000
  lda #0
  sta $C000
  lda #1              ; latch 1 (the background's): $FD red, $FE white
  sta $D000
  lda #0
  sta $E000
  lda #0
  sta $F000
  jsr clearNameTables
  lda #2
  sta column
  lda #<latchLine
  sta ptr
  lda #>latchLine
  sta ptr + 1
  lda #22
  jsr printAt
  lda #$10
  sta patternTables
  jsr showResults
@forever:
  jmp @forever

  PLAIN_INTERRUPTS

checkPrg:
  ldy #0
@next:
  sty $A000
  cpy $8000
  bne @fail
  lda $A000
  cmp #13
  bne @fail
  lda $C000
  cmp #14
  bne @fail
  lda $E000
  cmp #15
  bne @fail
  iny
  cpy #13
  bne @next
  lda #0
  sta $A000
  rts
@fail:
  tya
  ora #$80
  rts

; Both latches hold $FE from power-on: the $C000 and $E000 banks show.
checkChr:
  lda #9
  sta $B000
  lda #5
  sta $C000
  lda #10
  sta $D000
  lda #6
  sta $E000
  lda #$03
  ldx #$F0
  jsr ppuRead
  cmp #20
  bne @fail
  lda #$13
  ldx #$F0
  jsr ppuRead
  cmp #24
  bne @fail
  lda #0
@fail:
  rts

checkMirroring:
  lda #0
  sta $F000
  lda #<vertical
  ldx #>vertical
  jsr mirrorProbe
  bne @done
  lda #1
  sta $F000
  lda #<horizontal
  ldx #>horizontal
  jsr mirrorProbe
  beq @done
  ora #$40
@done:
  rts

checks:
  .word checkPrg, prgText
  .word checkChr, chrText
  .word checkMirroring, mirroringText
  .word 0
title:         .byte "MMC2 (MAPPER 9)", END
prgText:       .byte "PRG 8K AT 8000", END
chrText:       .byte "CHR FE BANKS", END
mirroringText: .byte "MIRRORING", END
latchLine:     .byte "WHITE ", $FD, "RED ", $FE, "WHITE", END
.endmacro

.repeat 8, i
  PRG_BANK i
.endrepeat
