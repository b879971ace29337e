; VRC7 (mapper 85): its tone, as chip_tones.inc says.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $50, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.include "chip_tones.inc"
.macro START_CHIP
  VRC7_TONE
.endmacro
.include "chip_tone.inc"
