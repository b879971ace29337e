; MMC1 (mapper 1), 256 KB PRG and 8 KB CHR RAM: the three PRG modes over every
; bank, 4 and 8 KB CHR modes, the four mirrorings, work RAM enable, and a
; port reset by INC over a $FF byte, whose second write the chip ignores.
.include "mapper_common.inc"

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 16, 0, $10, $00
  .res 8, 0

; Five serial writes of A's low bits to one register.
.macro SERIAL_WRITE address
  sta address
  lsr a
  sta address
  lsr a
  sta address
  lsr a
  sta address
  lsr a
  sta address
  rts
.endmacro

.macro PROGRAM
main:
  lda #$80
  sta $8000
  jsr loadPalette
  jsr loadFont
  jsr runChecks
  lda #$0E            ; mode 3, 8 KB CHR, vertical
  jsr writeControl
  jmp showResultsForever

  PLAIN_INTERRUPTS

writeControl:
  SERIAL_WRITE $8000
writeChr0:
  SERIAL_WRITE $A000
writeChr1:
  SERIAL_WRITE $C000
writePrg:
  SERIAL_WRITE $E000

; Mode 3: bank y at $8000, the last at $C000.
checkMode3:
  lda #$0E
  jsr writeControl
  ldy #0
@next:
  tya
  jsr writePrg
  tya
  asl a
  cmp $8000
  bne @fail
  ora #1
  cmp $A000
  bne @fail
  lda $C000
  cmp #30
  bne @fail
  iny
  cpy #16
  bne @next
  lda #0
  jmp writePrg
@fail:
  tya
  ora #$80
  rts

; Mode 2: the first bank at $8000, bank y at $C000 (the program with it).
checkMode2:
  lda #$0A
  jsr writeControl
  ldy #0
@next:
  tya
  jsr writePrg
  lda $8000
  bne @fail
  tya
  asl a
  cmp $C000
  bne @fail
  ora #1
  cmp $E000
  bne @fail
  iny
  cpy #16
  bne @next
  jmp restoreMode3
@fail:
  jsr restoreMode3
  tya
  ora #$80
  rts

; 32 KB mode: banks 2y and 2y + 1 (bit 0 of the register ignored).
check32k:
  lda #$02
  jsr writeControl
  ldy #0
@next:
  tya
  asl a
  ora #1
  jsr writePrg
  tya
  asl a
  asl a
  cmp $8000
  bne @fail
  ora #3
  cmp $E000
  bne @fail
  iny
  cpy #8
  bne @next
  jmp restoreMode3
@fail:
  jsr restoreMode3
  tya
  ora #$80
  rts

restoreMode3:
  lda #$0E
  jsr writeControl
  lda #0
  jmp writePrg

; 4 KB mode: both halves of the 8 KB CHR RAM through either window; then 8 KB mode.
checkChr:
  lda #$1E
  jsr writeControl
  lda #1
  jsr writeChr0
  ldy #$22
  lda #$0F
  ldx #$F0
  jsr ppuWrite
  lda #0
  jsr writeChr0
  ldy #$11
  lda #$0F
  ldx #$F0
  jsr ppuWrite
  lda #1
  jsr writeChr1
  lda #$1F
  ldx #$F0
  jsr ppuRead
  cmp #$22
  bne @fail
  lda #0
  jsr writeChr1
  lda #$1F
  ldx #$F0
  jsr ppuRead
  cmp #$11
  bne @fail
  lda #$0E            ; 8 KB mode with CHR 0 = 1: bit 0 ignored
  jsr writeControl
  lda #1
  jsr writeChr0
  lda #$1F
  ldx #$F0
  jsr ppuRead
  cmp #$22
  bne @fail
  lda #$0F
  ldx #$F0
  jsr ppuRead
  cmp #$11
  bne @fail
  lda #0
  jmp writeChr0
@fail:
  rts

checkVertical:
  lda #$0E
  jsr writeControl
  lda #<vertical
  ldx #>vertical
  jmp mirrorProbe

checkHorizontal:
  lda #$0F
  jsr writeControl
  lda #<horizontal
  ldx #>horizontal
  jmp mirrorProbe

; One screen, low then high: all four quadrants alike each time, and the two
; screens apart when seen again through vertical mirroring.
checkOneScreen:
  lda #$0C
  jsr writeControl
  lda #<oneScreen
  ldx #>oneScreen
  jsr mirrorProbe
  bne @done
  lda #$0D
  jsr writeControl
  ldy #5
  lda #$2C
  ldx #$00
  jsr ppuWrite
  lda #$0E
  jsr writeControl
  lda #$20
  ldx #$00
  jsr ppuRead
  cmp #4
  bne @fail
  lda #$24
  ldx #$00
  jsr ppuRead
  cmp #5
  bne @fail
  lda #0
@done:
  rts
@fail:
  ora #$40
  rts

checkWorkRam:
  lda #0
  jsr writePrg
  lda #$5A
  sta $6000
  lda #$A5
  sta $7FFF
  lda $6000
  cmp #$5A
  bne @fail
  lda $7FFF
  cmp #$A5
  bne @fail
  lda #$10            ; disabled: open bus, writes lost
  jsr writePrg
  lda $6000
  cmp #$60
  bne @fail
  lda #0
  sta $6000
  jsr writePrg
  lda $6000
  cmp #$5A
  bne @fail
  lda #0
@fail:
  rts

; INC writes $FF (a reset: mode 3, shift register empty) and then $00 on the
; next cycle, which the chip ignores; the stray bit before it is dropped too.
checkIncReset:
  lda #$0A
  jsr writeControl
  lda #1
  sta $E000
  inc ffByte
  lda #5
  jsr writePrg
  lda $8000
  cmp #10
  bne @fail
  lda $C000
  cmp #30
  bne @fail
  lda #0
  jmp writePrg
@fail:
  rts
ffByte:
  .byte $FF

CHR_RAM_FONT

checks:
  .word checkMode3, mode3Text
  .word checkMode2, mode2Text
  .word check32k, mode32kText
  .word checkChr, chrText
  .word checkVertical, verticalText
  .word checkHorizontal, horizontalText
  .word checkOneScreen, oneScreenText
  .word checkWorkRam, workRamText
  .word checkIncReset, incResetText
  .word 0
title:          .byte "MMC1 (MAPPER 1) 256K", END
mode3Text:      .byte "PRG 16K AT 8000", END
mode2Text:      .byte "PRG 16K AT C000", END
mode32kText:    .byte "PRG 32K", END
chrText:        .byte "CHR 4K AND 8K", END
verticalText:   .byte "VERTICAL", END
horizontalText: .byte "HORIZONTAL", END
oneScreenText:  .byte "ONE SCREEN LOW/HIGH", END
workRamText:    .byte "WORK RAM ENABLE", END
incResetText:   .byte "RESET BY INC", END
.endmacro

.repeat 16, i
  PRG_BANK i
.endrepeat
