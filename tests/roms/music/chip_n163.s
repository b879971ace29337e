; Namco 163: the tone of chip_tones.inc.
CHIP_BIT = $10
.define TITLE "Namco 163"
.include "chip_tones.inc"
.macro START_CHIP
  N163_TONE
.endmacro
.include "music_chip.inc"
