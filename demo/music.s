; The demo's music: a looping 32-row tune in A minor (Am - F - C - G) on all
; five channels. Pulse 1 plays the melody, pulse 2 a plucked arpeggio, the
; triangle the bass, the noise channel hi-hat and snare, and the DMC a kick
; drum sample.
;
; Interface: music_init once at start (after RAM is cleared, before NMIs are
; on), then music_play once per frame (from the NMI). music_play takes at
; most about 150 cycles.
;
; Memory: zero page $F0-$F2 (the range $F0-$FF is the music's); no other RAM
; ($0700-$07FF stays reserved for the music).
;
; The kick sample: the DMC only reads samples at $C000 + n x 64, so it goes in
; segment "DMC", which the linker config places on that grid. Should it ever
; land elsewhere, music_init leaves the kick out and everything else plays.

.export music_init, music_play

SQ1_VOL   = $4000
SQ1_SWEEP = $4001
SQ1_LO    = $4002
SQ1_HI    = $4003
SQ2_VOL   = $4004
SQ2_SWEEP = $4005
SQ2_LO    = $4006
SQ2_HI    = $4007
TRI_LINEAR = $4008
TRI_LO    = $400A
TRI_HI    = $400B
NOISE_VOL = $400C
NOISE_LO  = $400E
NOISE_HI  = $400F
DMC_FREQ  = $4010
DMC_RAW   = $4011
DMC_START = $4012
DMC_LEN   = $4013
SND_CHN   = $4015

TEMPO      = 7                  ; frames per row
ROWS       = 32                 ; a power of two
KICK       = 3                  ; drum codes: 1 hat, 2 snare, 3 kick
KICK_BYTES = 257                ; 16 x 16 + 1

musicTimer = $F0                ; frames left in the current row
musicRow   = $F1                ; byte offset of the next row in song
kickBit    = $F2                ; $10 when the DMC can reach the kick sample

.segment "CODE"

music_init:
  lda #$0F
  sta SND_CHN                   ; pulses, triangle and noise on
  lda #$08
  sta SQ1_SWEEP                 ; sweep off; negate keeps low notes audible
  sta SQ2_SWEEP
  lda #$40
  sta DMC_RAW                   ; the kick sample swings around the middle
  lda #0
  sta kickBit
  sta musicRow
  lda #1
  sta musicTimer                ; the first row on the first call
  lda #>dmcKick
  cmp #$C0
  bcc @done                     ; below $C000: out of the DMC's reach
  lda #<dmcKick
  and #$3F
  bne @done                     ; off the 64-byte grid
  lda #$0C                      ; 16.9 kHz, no loop, no interrupt
  sta DMC_FREQ
  lda #<((dmcKick - $C000) >> 6)
  sta DMC_START
  lda #(KICK_BYTES - 1) / 16
  sta DMC_LEN
  lda #$10
  sta kickBit
@done:
  rts

music_play:
  dec musicTimer
  beq @row
  rts
@row:
  lda #TEMPO
  sta musicTimer
  ldy musicRow

  ldx song, y                   ; melody
  beq @harmony
  lda #$86                      ; 50 % duty, envelope decaying over 0.44 s
  sta SQ1_VOL
  lda periodLow, x
  sta SQ1_LO
  lda periodHigh, x
  ora #$08                      ; long length; restarts the envelope
  sta SQ1_HI

@harmony:
  ldx song + 1, y
  beq @bass
  lda #$56                      ; 25 % duty, constant volume 6
  sta SQ2_VOL
  lda periodLow, x
  sta SQ2_LO
  lda periodHigh, x
  ora #$48                      ; 8 half-frames: a short pluck
  sta SQ2_HI

@bass:
  ldx song + 2, y               ; the triangle sounds an octave below the table
  beq @drum
  lda #$1C                      ; 28 quarter-frames
  sta TRI_LINEAR
  lda periodLow, x
  sta TRI_LO
  lda periodHigh, x
  ora #$08
  sta TRI_HI

@drum:
  lda song + 3, y
  beq @next
  cmp #KICK
  beq @kick
  tax
  lda noiseVolume - 1, x
  sta NOISE_VOL
  lda noisePeriod - 1, x
  sta NOISE_LO
  lda noiseLength - 1, x
  sta NOISE_HI
  jmp @next
@kick:
  lda #$0F
  sta SND_CHN                   ; stop the sample so that it starts again
  ora kickBit
  sta SND_CHN

@next:
  tya
  clc
  adc #4
  and #ROWS * 4 - 1
  sta musicRow
  rts

.segment "RODATA"

; Hi-hat and snare: constant volume, noise period, length.
noiseVolume: .byte $14, $1A
noisePeriod: .byte $03, $06
noiseLength: .byte $18, $38

; Pulse timer periods of notes 1-52 (A1 = 55 Hz up to C6), NTSC clock.
; Note numbers: A1 1, C2 4, A2 13, C3 16, A3 25, C4 28, A4 37, C5 40.
periodLow:
  .byte $00
  .byte $F1, $7F, $13, $AD, $4D, $F3, $9D, $4C, $00, $B8, $74, $34, $F8
  .byte $BF, $89, $56, $26, $F9, $CE, $A6, $80, $5C, $3A, $1A, $FB, $DF
  .byte $C4, $AB, $93, $7C, $67, $52, $3F, $2D, $1C, $0C, $FD, $EF, $E1
  .byte $D5, $C9, $BD, $B3, $A9, $9F, $96, $8E, $86, $7E, $77, $70, $6A
periodHigh:
  .byte $00
  .byte $07, $07, $07, $06, $06, $05, $05, $05, $05, $04, $04, $04, $03
  .byte $03, $03, $03, $03, $02, $02, $02, $02, $02, $02, $02, $01, $01
  .byte $01, $01, $01, $01, $01, $01, $01, $01, $01, $01, $00, $00, $00
  .byte $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00, $00

; Rows of melody, arpeggio, bass, drum; 0 leaves a channel alone.
song:
  ; Am
  .byte 32, 0, 25, KICK,   0, 25, 0, 1,   37, 0, 0, 2,   0, 28, 25, 1
  .byte 40, 0, 37, KICK,   0, 32, 0, 1,   39, 0, 25, 2,  37, 28, 0, 1
  ; F
  .byte 33, 0, 21, KICK,   0, 21, 0, 1,   37, 0, 0, 2,   0, 25, 21, 1
  .byte 40, 0, 33, KICK,   0, 28, 0, 1,   37, 0, 21, 2,  33, 25, 0, 1
  ; C
  .byte 35, 0, 16, KICK,   0, 20, 0, 1,   40, 0, 0, 2,   0, 23, 16, 1
  .byte 44, 0, 28, KICK,   0, 28, 0, 1,   42, 0, 16, 2,  40, 23, 0, 1
  ; G, with a snare fill
  .byte 42, 0, 23, KICK,   0, 18, 0, 1,   39, 0, 0, 2,   0, 23, 23, 1
  .byte 35, 0, 35, KICK,   0, 27, 0, 2,   39, 0, 23, 2,  42, 23, 0, 2

; A kick drum for the DMC at 16.9 kHz: a sine falling from 160 Hz towards
; 50 Hz that dies away within 0.12 s, as +2 / -2 delta bits (bit 0 first),
; starting and ending at level 64.
.segment "DMC"
dmcKick:
  .byte $FF, $FF, $FF, $4B, $04, $00, $00, $00, $00, $00, $D4, $EE, $FF, $FF, $FF, $FF
  .byte $7F, $5B, $49, $02, $02, $00, $00, $00, $22, $A9, $6A, $77, $7F, $FF, $FF, $FD
  .byte $BD, $5B, $AB, $94, $88, $20, $10, $20, $20, $44, $24, $55, $D5, $BA, $DD, $7B
  .byte $DF, $F7, $DD, $DD, $B6, $56, $95, $92, $24, $22, $42, $84, $88, $48, $24, $A5
  .byte $AA, $AA, $B6, $B6, $DB, $DD, $EE, $6E, $B7, $6D, $6B, $AD, $AA, $4A, $29, $25
  .byte $49, $24, $91, $44, $92, $A4, $A4, $54, $A9, $6A, $D5, $5A, $6B, $DB, $B6, $6D
  .byte $DB, $DA, $B6, $D6, $6A, $55, $55, $55, $A9, $94, $52, $52, $52, $92, $94, $94
  .byte $94, $52, $A9, $52, $55, $55, $B5, $6A, $B5, $D6, $5A, $5B, $6B, $6B, $AD, $B5
  .byte $5A, $AD, $6A, $55, $55, $95, $AA, $52, $A9, $94, $4A, $29, $A5, $94, $4A, $A9
  .byte $54, $A9, $2A, $55, $55, $55, $AB, $6A, $D5, $6A, $B5, $5A, $AD, $D6, $6A, $B5
  .byte $6A, $D5, $AA, $6A, $55, $55, $55, $A9, $AA, $52, $A5, $4A, $95, $4A, $A5, $4A
  .byte $95, $2A, $55, $AA, $AA, $54, $55, $55, $55, $B5, $AA, $6A, $55, $AB, $5A, $B5
  .byte $6A, $D5, $AA, $56, $B5, $AA, $6A, $55, $55, $55, $55, $55, $55, $AA, $AA, $54
  .byte $95, $AA, $54, $A5, $2A, $55, $A5, $AA, $4A, $55, $55, $55, $55, $55, $55, $55
  .byte $55, $AB, $AA, $56, $55, $AB, $6A, $55, $B5, $AA, $5A, $55, $55, $AD, $AA, $AA
  .byte $AA, $AA, $2A, $A8, $AA, $AA, $AA, $AA, $AA, $AA, $AA, $AA, $AA, $AA, $AA, $AA
  .byte $AA
