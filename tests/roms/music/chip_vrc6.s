; VRC6: the tone of chip_tones.inc.
CHIP_BIT = $01
.define TITLE "VRC6"
.include "chip_tones.inc"
.macro START_CHIP
  VRC6_TONE
.endmacro
.include "music_chip.inc"
