; MMC5: the tone of chip_tones.inc.
CHIP_BIT = $08
.define TITLE "MMC5"
.include "chip_tones.inc"
.macro START_CHIP
  MMC5_TONE
.endmacro
.include "music_chip.inc"
