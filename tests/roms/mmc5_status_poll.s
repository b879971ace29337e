; MMC5 (mapper 5): the background on and the CPU reading $5204 over and over
; in a 7-cycle loop, whose reads fall on every phase of the lines across a
; few frames. Bit 6 of $5204 says the board sees the PPU in a frame.
; At power-up $5117 maps the last 8 KB at $E000.

.segment "HEADER"
  .byte $4E, $45, $53, $1A, 2, 2, $50, $00
  .res 8, 0

.segment "BANKS"
  .byte 0

.segment "CHARS"
  .res 16, $FF

.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #0
  sta $2000
  sta $2001
  bit $2002
@vblank1:
  bit $2002
  bpl @vblank1
@vblank2:
  bit $2002
  bpl @vblank2
  lda #$0A  ; background on, also in the left 8 pixels
  sta $2001
poll:
  lda $5204
  jmp poll

nothing:
  rti

.segment "VECTORS"
  .word nothing, reset, nothing
