; Sunsoft 5B: the tone of chip_tones.inc.
CHIP_BIT = $20
.define TITLE "Sunsoft 5B"
.include "chip_tones.inc"
.macro START_CHIP
  SUNSOFT5B_TONE
.endmacro
.include "music_chip.inc"
