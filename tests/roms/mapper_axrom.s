; AxROM (mapper 7), 128 KB PRG and CHR RAM: the four 32 KB banks and the two
; one-screen name tables picked by bit 4.
.include "mapper_common.inc"

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 8, 0, $70, $00
  .res 8, 0

.macro PROGRAM
main:
  jsr loadPalette
  jsr loadFont
  jsr runChecks
  lda #0
  sta $8000
  jmp showResultsForever

  PLAIN_INTERRUPTS

; Bank y: $8000 shows 8 KB bank 4y, $E000 (this program) 4y + 3.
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
  cpy #4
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

; One screen each time; the high screen keeps what was written through it
; apart from the low one.
checkOneScreen:
  lda #$00
  sta $8000
  lda #<oneScreen
  ldx #>oneScreen
  jsr mirrorProbe
  bne @done
  lda #$10
  sta $8000
  ldy #5
  lda #$2C
  ldx #$00
  jsr ppuWrite
  lda #$00
  sta $8000
  lda #$24
  ldx #$00
  jsr ppuRead
  cmp #4
  bne @fail
  lda #$10
  sta $8000
  lda #$20
  ldx #$00
  jsr ppuRead
  cmp #5
  bne @fail
  lda #0
@done:
  ldx #0
  stx $8000
  rts
@fail:
  ora #$40
  jmp @done

checkChrRam:
  ldy #$5A
  lda #$1F
  ldx #$F0
  jsr ppuWrite
  lda #$1F
  ldx #$F0
  jsr ppuRead
  cmp #$5A
  bne @fail
  lda #0
@fail:
  rts

CHR_RAM_FONT

checks:
  .word checkPrg, prgText
  .word checkOneScreen, oneScreenText
  .word checkChrRam, chrRamText
  .word 0
title:         .byte "AXROM (MAPPER 7)", END
prgText:       .byte "PRG 32K BANKS 0-3", END
oneScreenText: .byte "ONE SCREEN LOW/HIGH", END
chrRamText:    .byte "CHR RAM", END
.endmacro

.repeat 8, i
  PRG_BANK i
.endrepeat
