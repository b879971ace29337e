; Sunsoft 5B tone A at volume 15, period 127: 439.7 Hz.
CHIP_BIT = $20
.define TITLE "Sunsoft 5B"
.macro SOUND reg, value
  lda #reg
  sta $C000
  lda #value
  sta $E000
.endmacro
.macro START_CHIP
  SOUND 0, 127
  SOUND 1, 0
  SOUND 7, $3E
  SOUND 8, $0F
.endmacro
.include "music_chip.inc"
