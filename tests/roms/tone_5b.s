; Sunsoft 5B (mapper 69): its tone, as chip_tones.inc says (period 127 rather
; than a higher one, which would be too high to measure well).
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $40, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.include "chip_tones.inc"
.macro START_CHIP
  SUNSOFT5B_TONE
.endmacro
.include "chip_tone.inc"
