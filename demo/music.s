; The demo's music: music_init once at start, music_play once per frame.
; Silent until the tune is written.
.export music_init, music_play

.segment "CODE"
music_init:
  rts
music_play:
  rts
