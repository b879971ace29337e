; Changes memory once a frame in known ways, for the memory search and the
; companion editor. No interrupts and no stack use, so every other byte of
; the internal RAM stays 0. After F frames:
;   $00 = F          $01 = -F          $02 = 4 - F, down to 0 and staying
;   $03 = $7E + F    $04 = $FF         $05 = 3
;   $0200-$0263 = $55 (100 bytes)
;   $6000, $6800, $7000, $7800 = F (one byte in each 2 KB quarter of work RAM)
;   $6100 = the byte at $20, copied every frame
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  cld
  ldx #$FF
  txs
  lda #4
  sta $02
  lda #$7E
  sta $03
  lda #$FF
  sta $04
  lda #3
  sta $05
  ldx #99
  lda #$55
fill:
  sta $0200, x
  dex
  bpl fill
wait:
  bit $2002        ; once a frame, at the start of vertical blank
  bpl wait
  inc $00
  dec $01
  lda $02
  beq fallen
  dec $02
fallen:
  inc $03
  inc $6000
  inc $6800
  inc $7000
  inc $7800
  lda $20
  sta $6100
  jmp wait
nmi:
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
