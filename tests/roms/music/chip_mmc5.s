; MMC5 pulse 1 at volume 15, 50 % duty, period 253: 439.7 Hz.
CHIP_BIT = $08
.define TITLE "MMC5"
.macro START_CHIP
  lda #$01
  sta $5015
  lda #$BF
  sta $5000
  lda #<253
  sta $5002
  lda #>253
  sta $5003
.endmacro
.include "music_chip.inc"
