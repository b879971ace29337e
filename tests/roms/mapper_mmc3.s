; MMC3 (mapper 4), 128 KB PRG and 64 KB CHR ROM: R6 and R7 over every bank,
; PRG mode 1, the six CHR registers and their inversion, mirroring, work RAM
; protect, and the scanline counter: with rendering on, the IRQs per frame
; for several latch values. The finished screen is split by the IRQ into
; three bands, each shown with other CHR banks (white, red, green text).
;
; CHR: every 1 KB page holds the font and, in tile 63, its page number; pages
; 0-1 draw white, 2-3 red, 4-5 green, 6-7 white on black inverted, and so on.
.include "mapper_common.inc"

irqCounts = $0330   ; the IRQs of a frame seen by each latch case

.segment "ZEROPAGE"
irqMode:     .res 1  ; 0 counting, 1 split screen
irqCount:    .res 1
lastCount:   .res 1
testLatch:   .res 1
testEnable:  .res 1
band:        .res 1

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 8, 8, $40, $00
  .res 8, 0

.segment "CHARS"
.repeat 64, page
  FONT_PAGE ((page >> 1) .mod 4 <> 1) * $FF, ((page >> 1) .mod 4 = 1 .or (page >> 1) .mod 4 = 2) * $FF, ((page >> 1) .mod 4 = 3) * $FF, page
.endrepeat

.macro PROGRAM
main:
  jsr loadPalette
  lda #0
  sta $A000           ; vertical
  jsr setWhite
  jsr runChecks
  jsr clearNameTables
  lda #1
  sta irqMode
  jsr showResults
  cli
@forever:
  jmp @forever

; R0 (the 2 KB of the background's font) to pages 0-1: white.
setWhite:
  lda #0
  sta $8000
  sta $8001
  rts

nmi:
  pha
  txa
  pha
  inc frames
  lda irqMode
  bne @split
  lda irqCount
  sta lastCount
  lda #0
  sta irqCount
  lda testLatch
  sta $C000
  sta $C001
  lda testEnable
  beq @disable
  sta $E001
  jmp @done
@disable:
  sta $E000
  jmp @done
@split:
  jsr setWhite
  lda #0
  sta band
  lda #79
  sta $C000
  sta $C001
  sta $E001
@done:
  pla
  tax
  pla
  rti

irq:
  pha
  txa
  pha
  sta $E000           ; acknowledge
  lda irqMode
  bne @split
  inc irqCount
  sta $E001
  jmp @done
@split:
  ldx band
  lda #0
  sta $8000
  lda bandBanks, x
  sta $8001
  inc band
  sta $E001
@done:
  pla
  tax
  pla
  rti
bandBanks:
  .byte 2, 4, 4

; R6 at $8000 over banks 0-13; $C000 and $E000 keep the last two.
checkR6:
  ldy #0
@next:
  lda #6
  sta $8000
  sty $8001
  cpy $8000
  bne @fail
  lda $C000
  cmp #14
  bne @fail
  lda $E000
  cmp #15
  bne @fail
  iny
  cpy #14
  bne @next
  lda #0
  sta $8001
  rts
@fail:
  tya
  ora #$80
  rts

checkR7:
  ldy #0
@next:
  lda #7
  sta $8000
  sty $8001
  cpy $A000
  bne @fail
  iny
  cpy #16
  bne @next
  lda #1
  sta $8001
  lda #0
  rts
@fail:
  tya
  ora #$80
  rts

; Mode 1: the second-last bank at $8000, R6 at $C000.
checkPrgMode1:
  lda #$46
  sta $8000
  lda #3
  sta $8001
  lda $8000
  cmp #14
  bne @fail
  lda $C000
  cmp #3
  bne @fail
  lda #$06
  sta $8000
  lda #0
  sta $8001
  rts
@fail:
  ldx #$06
  stx $8000
  rts

; Reads the page markers of the eight 1 KB windows into `seen` and compares
; them with the table at A (low), X (high); A = 0 or $80 + the first window
; that differs.
markerAddresses:
  .byte $03, $07, $0B, $0F, $13, $17, $1B, $1F
compareMarkers:
  sta ptr
  stx ptr + 1
  ldy #0
@next:
  sty tmp2
  lda markerAddresses, y
  ldx #$F0
  jsr ppuRead
  ldy tmp2
  cmp (ptr), y
  bne @fail
  iny
  cpy #8
  bne @next
  lda #0
  rts
@fail:
  tya
  ora #$80
  rts

setChrBanks:
  ldx #0
@next:
  stx $8000
  lda chrValues, x
  sta $8001
  inx
  cpx #6
  bne @next
  rts
chrValues:
  .byte 7, 9, 20, 21, 22, 23
normalLayout:
  .byte 6, 7, 8, 9, 20, 21, 22, 23
invertedLayout:
  .byte 20, 21, 22, 23, 6, 7, 8, 9

checkChr:
  jsr setChrBanks
  lda #<normalLayout
  ldx #>normalLayout
  jmp compareMarkers

checkInversion:
  lda #$80
  sta $8000
  lda #<invertedLayout
  ldx #>invertedLayout
  jsr compareMarkers
  pha
  lda #0
  sta $8000
  jsr setWhite
  pla
  rts

checkMirroring:
  lda #0
  sta $A000
  lda #<vertical
  ldx #>vertical
  jsr mirrorProbe
  bne @done
  lda #1
  sta $A000
  lda #<horizontal
  ldx #>horizontal
  jsr mirrorProbe
  beq @done
  ora #$40
@done:
  ldx #0
  stx $A000
  rts

checkWorkRam:
  lda #$80
  sta $A001
  lda #$5A
  sta $6000
  lda #$C0            ; write-protected
  sta $A001
  lda #$11
  sta $6000
  lda $6000
  cmp #$5A
  bne @fail
  lda #$00            ; disabled: open bus
  sta $A001
  lda $6000
  cmp #$60
  bne @fail
  lda #$80
  sta $A001
  lda $6000
  cmp #$5A
  bne @fail
  lda #0
@fail:
  rts

; Latch, enable, the IRQs expected per frame: reload at the pre-render line
; (the NMI writes $C001 each frame), one clock per visible line after it.
irqCases:
  .byte 31, 1, 7
  .byte 0, 1, 241
  .byte 239, 1, 1
  .byte 240, 1, 1
  .byte 10, 0, 0
checkIrqCounts:
  lda #0
  sta irqMode
  sta tmp
@case:
  lda tmp
  asl a
  adc tmp
  tay
  lda irqCases, y
  sta testLatch
  lda irqCases + 1, y
  sta testEnable
  jsr waitVblank
  lda #$88
  sta $2000
  lda #$18
  sta $2001
  cli
  lda frames
  clc
  adc #4
@wait:
  cmp frames
  bne @wait
  sei
  lda #0
  sta $2001
  sta $2000
  sta $E000
  lda tmp
  asl a
  adc tmp
  tay
  ldx tmp
  lda lastCount
  sta irqCounts, x
  cmp irqCases + 2, y
  bne @fail
  inc tmp
  lda tmp
  cmp #5
  bne @case
  lda #0
  rts
@fail:
  lda tmp
  ora #$80
  rts

checks:
  .word checkR6, r6Text
  .word checkR7, r7Text
  .word checkPrgMode1, prgMode1Text
  .word checkChr, chrText
  .word checkInversion, inversionText
  .word checkMirroring, mirroringText
  .word checkWorkRam, workRamText
  .word checkIrqCounts, irqText
  .word 0
title:         .byte "MMC3 (MAPPER 4)", END
r6Text:        .byte "PRG R6 AT 8000", END
r7Text:        .byte "PRG R7 AT A000", END
prgMode1Text:  .byte "PRG MODE 1", END
chrText:       .byte "CHR 2K AND 1K", END
inversionText: .byte "CHR INVERSION", END
mirroringText: .byte "MIRRORING", END
workRamText:   .byte "WORK RAM PROTECT", END
irqText:       .byte "IRQ PER FRAME", END
.endmacro

.repeat 8, i
  PRG_BANK i
.endrepeat
