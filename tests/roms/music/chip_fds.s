; FDS: the tone of fds_tone.inc.
CHIP_BIT = $04
.define TITLE "FDS"
.include "fds_tone.inc"
.macro START_CHIP
  FDS_TONE
.endmacro
.include "music_chip.inc"
