; Namco 163 (mapper 19): its tone, as chip_tones.inc says.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $30, $10, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.include "chip_tones.inc"
.macro START_CHIP
  N163_TONE
.endmacro
.include "chip_tone.inc"
