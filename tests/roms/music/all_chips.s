; Every chip the header can ask for at once, each playing the tone of its own
; file (chip_CHIP.s), beside the 2A03's pulse 1 at 439.7 Hz.
SONGS = 1
CHIPS = $3F
.define TITLE "All chips"
.include "nsf_header.inc"
.include "chip_tones.inc"
.include "fds_tone.inc"
.include "pulse_tone.inc"

.segment "CODE"
INIT:
  PULSE1_TONE
  VRC6_TONE
  VRC7_TONE
  FDS_TONE
  MMC5_TONE
  N163_TONE
  SUNSOFT5B_TONE
PLAY:
  rts
