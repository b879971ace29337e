; VRC6 (mapper 24): its tone, as chip_tones.inc says.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $80, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.include "chip_tones.inc"
.macro START_CHIP
  VRC6_TONE
.endmacro
.include "chip_tone.inc"
