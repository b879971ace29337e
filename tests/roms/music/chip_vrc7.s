; VRC7: the tone of chip_tones.inc.
CHIP_BIT = $02
.define TITLE "VRC7"
.include "chip_tones.inc"
.macro START_CHIP
  VRC7_TONE
.endmacro
.include "music_chip.inc"
