; One song: init starts pulse 1 at 439.7 Hz.
SONGS = 1
CHIPS = 0
.define TITLE "Pulse 440"
.include "nsf_header.inc"
.include "pulse_tone.inc"

.segment "CODE"
INIT:
  PULSE1_TONE
PLAY:
  rts
