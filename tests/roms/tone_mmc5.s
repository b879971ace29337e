; MMC5 (mapper 5): its tone, as chip_tones.inc says.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $00, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.include "chip_tones.inc"
.macro START_CHIP
  MMC5_TONE
.endmacro
.include "chip_tone.inc"
