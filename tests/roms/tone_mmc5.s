; MMC5 (mapper 5) pulse 1 at volume 15, 50 % duty, period 253: 439.7 Hz,
; as loud as the 2A03's.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $00, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.macro START_CHIP
  lda #$01
  sta $5015
  lda #$BF
  sta $5000            ; 50 % duty, length halted, constant volume 15
  lda #<253
  sta $5002
  lda #>253
  sta $5003
.endmacro
.include "chip_tone.inc"
