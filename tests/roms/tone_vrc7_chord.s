; VRC7 (mapper 85): all six channels keyed on with built-in instruments, a
; chord that holds for as long as the image runs; the load the benchmark
; measures with the chip playing.
.define HEADER_BYTES .byte "NES", $1A, 2, 1, $50, $50, 0, 0, 0, 0, 0, 0, 0, 0
.macro INIT_BOARD
.endmacro
.include "chip_tones.inc"
.macro NOTE channel, instrument, number, octave
  FM $30 + channel, instrument << 4
  FM $10 + channel, <number
  FM $20 + channel, $30 | octave << 1 | >number
.endmacro
.macro START_CHIP
  NOTE 0, 1, 290, 3
  NOTE 1, 2, 365, 3
  NOTE 2, 3, 435, 3
  NOTE 3, 4, 290, 4
  NOTE 4, 5, 365, 4
  NOTE 5, 8, 435, 2
.endmacro
.include "chip_tone.inc"
