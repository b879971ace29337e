; Action 53 (mapper 28), 256 KB PRG and CHR RAM: the outer bank in the NROM
; mode, the UxROM modes with either half fixed, a 64 KB BNROM game size, CHR
; RAM banks, and the mirroring modes with the one-screen bit of the CHR
; register. Starts at power-on in the last 32 KB.
.include "mapper_common.inc"

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 16, 0, $C1, $10
  .res 8, 0

; Writes value to the register picked by select.
.macro SET_REGISTER select, value
  lda #select
  sta $5000
  lda #value
  sta $8000
.endmacro

.macro PROGRAM
main:
  SET_REGISTER $80, $02   ; NROM mode, 32 KB game, vertical
  SET_REGISTER $81, $07
  jsr loadPalette
  jsr loadFont
  jsr runChecks
  jmp showResultsForever

  PLAIN_INTERRUPTS

; Back to the start-up mapping; A = 0.
restoreNrom:
  SET_REGISTER $80, $02
  SET_REGISTER $81, $07
  lda #0
  rts

; NROM mode: outer bank y shows 8 KB banks 4y at $8000 and 4y + 3 at $E000.
checkOuter:
  lda #$81
  sta $5000
  ldy #0
@next:
  sty $8000
  lda $8000
  sta tmp2
  tya
  asl a
  asl a
  cmp tmp2
  bne @fail
  ora #3
  cmp $E000
  bne @fail
  iny
  cpy #8
  bne @next
  jmp restoreNrom
@fail:
  jsr restoreNrom
  tya
  ora #$80
  rts

; UxROM mode with $C000 fixed, 128 KB game under outer bank 3: inner y at
; $8000, 16 KB bank 7 (the end of outer bank 3) at $C000.
checkUnrom:
  SET_REGISTER $81, $03
  SET_REGISTER $80, $2E
  lda #$01
  sta $5000
  ldy #0
@next:
  sty $8000
  tya
  asl a
  cmp $8000
  bne @fail
  lda $C000
  cmp #14
  bne @fail
  iny
  cpy #8
  bne @next
  jmp restoreNrom
@fail:
  jsr restoreNrom
  tya
  ora #$80
  rts

; UxROM mode with $8000 fixed: 16 KB bank 6 at $8000, inner y at $C000.
checkUnrom180:
  SET_REGISTER $81, $03
  SET_REGISTER $80, $2A
  lda #$01
  sta $5000
  ldy #0
@next:
  sty $8000
  lda $8000
  cmp #12
  bne @fail
  tya
  asl a
  cmp $C000
  bne @fail
  iny
  cpy #8
  bne @next
  jmp restoreNrom
@fail:
  jsr restoreNrom
  tya
  ora #$80
  rts

; 32 KB mode, 64 KB game under outer bank 5: inner bit 0 replaces the outer's.
checkBnrom64k:
  SET_REGISTER $81, $05
  SET_REGISTER $80, $12
  SET_REGISTER $01, $00
  lda $8000
  cmp #16
  bne @fail
  lda #$01
  sta $8000
  lda $8000
  cmp #20
  bne @fail
  jsr restoreNrom
  lda #0
  rts
@fail:
  jsr restoreNrom
  lda #$80
  rts

checkChrBanks:
  SET_REGISTER $00, $01
  ldy #$22
  lda #$0F
  ldx #$F0
  jsr ppuWrite
  SET_REGISTER $00, $00
  ldy #$11
  lda #$0F
  ldx #$F0
  jsr ppuWrite
  SET_REGISTER $00, $01
  lda #$0F
  ldx #$F0
  jsr ppuRead
  cmp #$22
  bne @fail
  SET_REGISTER $00, $00
  lda #$0F
  ldx #$F0
  jsr ppuRead
  cmp #$11
  bne @fail
  lda #0
@fail:
  rts

checkVerticalHorizontal:
  SET_REGISTER $80, $02
  lda #<vertical
  ldx #>vertical
  jsr mirrorProbe
  bne @done
  SET_REGISTER $80, $03
  lda #<horizontal
  ldx #>horizontal
  jsr mirrorProbe
  beq @done
  ora #$40
@done:
  pha
  jsr restoreNrom
  pla
  rts

; One-screen mode: bit 4 of a CHR register write picks the screen.
checkOneScreen:
  SET_REGISTER $80, $00
  lda #<oneScreen
  ldx #>oneScreen
  jsr mirrorProbe
  bne @done
  SET_REGISTER $00, $10
  ldy #5
  lda #$2C
  ldx #$00
  jsr ppuWrite
  SET_REGISTER $00, $00
  lda #$20
  ldx #$00
  jsr ppuRead
  cmp #4
  bne @fail
  SET_REGISTER $80, $02
  lda #$24
  ldx #$00
  jsr ppuRead
  cmp #5
  bne @fail
  lda #0
@done:
  pha
  jsr restoreNrom
  pla
  rts
@fail:
  ora #$40
  jmp @done

CHR_RAM_FONT

checks:
  .word checkOuter, outerText
  .word checkUnrom, unromText
  .word checkUnrom180, unrom180Text
  .word checkBnrom64k, bnromText
  .word checkChrBanks, chrText
  .word checkVerticalHorizontal, mirroringText
  .word checkOneScreen, oneScreenText
  .word 0
title:         .byte "ACTION 53 (MAPPER 28)", END
outerText:     .byte "NROM OUTER BANKS", END
unromText:     .byte "UNROM C000 FIXED", END
unrom180Text:  .byte "UNROM 8000 FIXED", END
bnromText:     .byte "BNROM 64K GAME", END
chrText:       .byte "CHR RAM BANKS", END
mirroringText: .byte "VERTICAL/HORIZONTAL", END
oneScreenText: .byte "ONE SCREEN BIT", END
.endmacro

.repeat 16, i
  PRG_BANK i
.endrepeat
