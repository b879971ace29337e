; Register writes at known cycles after the NMI, for the event viewer: the
; handler writes PPUMASK 6 cycles after the entry, PPUSCROLL twice after 12
; and 16, the APU's channel switch after 22, then PPUMASK again through its
; mirror $2081 from an instruction whose bytes, read from one byte earlier,
; also make a write of $2081; the main loop writes a mapper address (NROM
; ignores it) once a frame.
.segment "HEADER"
  .byte "NES", $1A, 2, 1, $00, $00
  .res 8, 0
.segment "CODE"
reset:
  sei
  ldx #$FF
  txs
  lda #$81         ; the pointer at $AD: $2081
  sta $AD
  lda #$20
  sta $AE
  bit $2002
vblank1:           ; the PPU takes no $2000 write before two VBlanks
  bit $2002
  bpl vblank1
vblank2:
  bit $2002
  bpl vblank2
  lda #$80
  sta $2000        ; NMI at vertical blank
loop:
  lda $00
wait:
  cmp $00
  beq wait
mapperWrite:
  sta $8000
  jmp loop
nmi:
  lda #$1E
maskWrite:
  sta $2001
  lda #$00
scrollWrites:
  sta $2005
  sta $2005
  lda #$0F
apuWrite:
  sta $4015
  lda #$1E
  ldx #$8D         ; with the two bytes after it, $8D is STA $2081
mirrorWrite:
  sta ($20,x)      ; through $AD
  inc $00
  rti
irq:
  rti
.segment "VECTORS"
  .word nmi, reset, irq
