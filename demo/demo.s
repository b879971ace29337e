; Orvandine's demo image (NROM-256, vertical mirroring).
;
; A title panel stays still at the top while the landscape below scrolls
; sideways through both name tables; the split is timed by the sprite-0 hit.
; The player's ship follows the D-pad, four balls bounce, a moon drifts
; behind the hills (a sprite behind the background), and A (or every 256th
; frame) flashes the colour emphasis. The music comes from music.s.

.import music_init, music_play

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
OAMADDR   = $2003
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
OAMDMA    = $4014
PAD1      = $4016
FRAMECTR  = $4017
DMCFREQ   = $4010

CTRL_NMI     = $80
CTRL_SPR1000 = $08              ; sprites from the second pattern table
CTRL_DOWN    = $04              ; PPUDATA steps by 32 (down a column)
MASK_SHOW    = $1E              ; background and sprites, left column shown

BUTTON_A     = $80              ; bits as read from the pad, A first
BUTTON_UP    = $08
BUTTON_DOWN  = $04
BUTTON_LEFT  = $02
BUTTON_RIGHT = $01

PANEL_ROWS   = 6                ; tile rows of the still title panel
GRASS_ROW    = 22
SPLIT_Y      = 39               ; sprite 0 sits on the panel's last row

TILE_SKY     = $00
TILE_PANEL   = $01
TILE_STAR    = $02
TILE_TINY    = $03
TILE_TOP     = $04
TILE_RISE    = $05
TILE_FALL    = $06
TILE_PEAK    = $07
TILE_HILL    = $08
TILE_GRASS   = $09
TILE_BRICKS  = $0A
TILE_BIG     = $80              ; big letters: four tiles each

BALLS        = 4
oam          = $0200            ; sprite page copied by DMA every frame

.segment "HEADER"
  .byte "NES", $1A, 2, 1, $01, $00
  .res 8, 0

.segment "ZEROPAGE"
frame:       .res 1             ; counts NMIs
buttons:     .res 1
previous:    .res 1
shipX:       .res 1
shipY:       .res 1
scrollX:     .res 2             ; 0-511 across the two name tables
flash:       .res 1             ; frames of emphasis left
maskValue:   .res 1             ; PPUMASK for the next frame
moonX:       .res 1
ballX:       .res BALLS
ballY:       .res BALLS
ballDX:      .res BALLS
ballDY:      .res BALLS
column:      .res 1
top:         .res 1
cap:         .res 1
sky:         .res 1
pointer:     .res 2

.segment "CODE"

reset:
  sei
  cld
  ldx #$FF
  txs
  inx
  stx PPUCTRL
  stx PPUMASK
  stx DMCFREQ
  lda #$40
  sta FRAMECTR                  ; no APU frame interrupt
  bit PPUSTATUS
@vblank1:
  bit PPUSTATUS
  bpl @vblank1
  txa
@clear:
  sta $00, x
  sta $0300, x
  sta $0400, x
  sta $0500, x
  sta $0600, x
  sta $0700, x
  inx
  bne @clear
@vblank2:
  bit PPUSTATUS
  bpl @vblank2

  jsr load_palette
  jsr draw_panels
  jsr draw_landscape
  jsr draw_attributes
  jsr init_objects
  jsr music_init

  lda #MASK_SHOW
  sta maskValue
  jsr build_sprites
  bit PPUSTATUS
@vblank3:
  bit PPUSTATUS
  bpl @vblank3
  lda #CTRL_NMI | CTRL_SPR1000
  sta PPUCTRL

main:
  lda frame
@wait:
  cmp frame
  beq @wait
  jsr read_pad
  jsr move_ship
  jsr move_balls
  jsr move_moon
  jsr update_flash
  inc scrollX
  bne :+
  lda scrollX + 1
  eor #1
  sta scrollX + 1
: jsr build_sprites
  jmp main

; ---------------------------------------------------------------- frame

nmi:
  pha
  txa
  pha
  tya
  pha
  lda #0
  sta OAMADDR
  lda #>oam
  sta OAMDMA
  lda maskValue
  sta PPUMASK
  lda #0                        ; the panel never scrolls
  sta PPUSCROLL
  sta PPUSCROLL
  lda #CTRL_NMI | CTRL_SPR1000
  sta PPUCTRL
  jsr music_play

  ; The landscape's scroll goes in once sprite 0 meets the panel. Both waits
  ; give up after a while, so a missing hit never stalls the demo.
  ldx #0
  ldy #3
@hitClear:
  bit PPUSTATUS
  bvc @hitCleared
  dex
  bne @hitClear
  dey
  bne @hitClear
@hitCleared:
  ldx #0
  ldy #4
@hitSet:
  bit PPUSTATUS
  bvs @split
  dex
  bne @hitSet
  dey
  bne @hitSet
@split:
  lda scrollX
  sta PPUSCROLL
  lda #0
  sta PPUSCROLL
  lda scrollX + 1
  ora #CTRL_NMI | CTRL_SPR1000
  sta PPUCTRL

  inc frame
  pla
  tay
  pla
  tax
  pla
irq:
  rti

; ---------------------------------------------------------------- game

read_pad:
  lda buttons
  sta previous
  lda #1
  sta PAD1
  sta buttons                   ; a marker bit that ends the loop
  lsr a
  sta PAD1
@bit:
  lda PAD1
  lsr a
  rol buttons
  bcc @bit
  rts

move_ship:
  lda buttons
  and #BUTTON_LEFT
  beq @notLeft
  lda shipX
  cmp #4
  bcc @notLeft
  dec shipX
  dec shipX
@notLeft:
  lda buttons
  and #BUTTON_RIGHT
  beq @notRight
  lda shipX
  cmp #236
  bcs @notRight
  inc shipX
  inc shipX
@notRight:
  lda buttons
  and #BUTTON_UP
  beq @notUp
  lda shipY
  cmp #SPLIT_Y + 16
  bcc @notUp
  dec shipY
  dec shipY
@notUp:
  lda buttons
  and #BUTTON_DOWN
  beq @notDown
  lda shipY
  cmp #206
  bcs @notDown
  inc shipY
  inc shipY
@notDown:
  rts

move_balls:
  ldx #BALLS - 1
@ball:
  lda ballX, x
  clc
  adc ballDX, x
  sta ballX, x
  cmp #2
  bcc @bounceX
  cmp #246
  bcc @xDone
@bounceX:
  lda #0
  sec
  sbc ballDX, x
  sta ballDX, x
@xDone:
  lda ballY, x
  clc
  adc ballDY, x
  sta ballY, x
  cmp #SPLIT_Y + 18
  bcc @bounceY
  cmp #212
  bcc @yDone
@bounceY:
  lda #0
  sec
  sbc ballDY, x
  sta ballDY, x
@yDone:
  dex
  bpl @ball
  rts

move_moon:
  lda frame
  and #1
  bne :+
  dec moonX
: rts

update_flash:
  lda buttons                   ; A newly pressed, or every 256th frame
  eor previous
  and buttons
  and #BUTTON_A
  bne @start
  lda frame
  bne @run
@start:
  lda #32
  sta flash
@run:
  lda flash
  beq @plain
  dec flash
  lsr a                         ; emphasis 1-7 in turn, four frames each
  lsr a
  and #7
  bne :+
  lda #7
: asl a
  asl a
  asl a
  asl a
  asl a
  ora #MASK_SHOW
  sta maskValue
  rts
@plain:
  lda #MASK_SHOW
  sta maskValue
  rts

; ---------------------------------------------------------------- sprites

; Writes one sprite at oam + Y and steps Y: A = tile, X = attributes,
; top = y, cap = x.
put_sprite:
  pha
  lda top
  sta oam, y
  pla
  sta oam + 1, y
  txa
  sta oam + 2, y
  lda cap
  sta oam + 3, y
  iny
  iny
  iny
  iny
  rts

; A 16 x 16 object from four tiles starting at A: top = y, cap = x.
put_big_sprite:
  sta sky
  jsr put_sprite
  lda cap
  clc
  adc #8
  sta cap
  lda sky
  clc
  adc #1
  jsr put_sprite
  lda top
  clc
  adc #8
  sta top
  lda cap
  sec
  sbc #8
  sta cap
  lda sky
  clc
  adc #2
  jsr put_sprite
  lda cap
  clc
  adc #8
  sta cap
  lda sky
  clc
  adc #3
  jmp put_sprite

build_sprites:
  ldy #0
  lda #SPLIT_Y                  ; sprite 0: invisible on the panel
  sta top
  lda #240
  sta cap
  lda #$00
  ldx #$03
  jsr put_sprite

  lda shipY
  sta top
  lda shipX
  sta cap
  lda #$01
  ldx #$00
  jsr put_big_sprite

  ldx #0
@ball:
  lda ballY, x
  sta top
  lda ballX, x
  sta cap
  txa
  pha
  lda #$05
  ldx #$01
  jsr put_sprite
  pla
  tax
  inx
  cpx #BALLS
  bne @ball

  lda #120                      ; the moon, behind the background
  sta top
  lda moonX
  sta cap
  lda #$06
  ldx #$22
  jsr put_big_sprite

  lda #$FF                      ; the rest off screen
@hide:
  sta oam, y
  iny
  bne @hide
  rts

init_objects:
  lda #120
  sta shipX
  lda #176
  sta shipY
  lda #200
  sta moonX
  ldx #BALLS - 1
@ball:
  lda ballStart, x
  sta ballX, x
  lda ballStart + BALLS, x
  sta ballY, x
  lda ballStart + 2 * BALLS, x
  sta ballDX, x
  lda ballStart + 3 * BALLS, x
  sta ballDY, x
  dex
  bpl @ball
  rts

; ---------------------------------------------------------------- screen

; Sets the PPU address to A (high) and X (low).
set_address:
  bit PPUSTATUS
  sta PPUADDR
  stx PPUADDR
  rts

load_palette:
  lda #$3F
  ldx #$00
  jsr set_address
@colour:
  lda palette, x
  sta PPUDATA
  inx
  cpx #32
  bne @colour
  rts

; The panel rows of both name tables, then the title and the help line.
draw_panels:
  lda #CTRL_SPR1000
  sta PPUCTRL
  lda #$20
  jsr fill_panel
  lda #$24
  jsr fill_panel
  lda #$20                      ; big title: rows 1 and 2
  ldx #$27
  jsr set_address
  ldx #0
@topHalf:
  lda title, x
  jsr big_letter_tile
  sta PPUDATA
  clc
  adc #1
  sta PPUDATA
  inx
  cpx #titleLength
  bne @topHalf
  lda #$20
  ldx #$47
  jsr set_address
  ldx #0
@bottomHalf:
  lda title, x
  jsr big_letter_tile
  clc
  adc #2
  sta PPUDATA
  adc #1
  sta PPUDATA
  inx
  cpx #titleLength
  bne @bottomHalf
  lda #$20                      ; help line: row 4
  ldx #$80 + (32 - helpLength) / 2
  jsr set_address
  ldx #0
@help:
  lda help, x
  sta PPUDATA
  inx
  cpx #helpLength
  bne @help
  rts

; The top-left tile of a big letter: its index in bigLetters times four.
big_letter_tile:
  ldy #0
@find:
  cmp bigLetters, y
  beq @found
  iny
  bne @find
@found:
  tya
  asl a
  asl a
  ora #TILE_BIG
  rts

; PANEL_ROWS rows of panel tiles in the name table at A * 256.
fill_panel:
  ldx #0
  jsr set_address
  lda #TILE_PANEL
  ldy #PANEL_ROWS
@row:
  ldx #32
@tile:
  sta PPUDATA
  dex
  bne @tile
  dey
  bne @row
  rts

; Each of the 64 columns, top to bottom: sky with stars, the hill's cap and
; body, grass and bricks.
draw_landscape:
  lda #CTRL_SPR1000 | CTRL_DOWN
  sta PPUCTRL
  lda #0
  sta column
@column:
  lda column                    ; address of row PANEL_ROWS in this column
  and #31
  ora #PANEL_ROWS * 32
  tax
  lda column
  and #32
  lsr a
  lsr a
  lsr a
  ora #$20
  jsr set_address
  jsr column_cap
  lda column                    ; star pattern: (column * 7 + row * 11) & 31
  asl a
  asl a
  asl a
  sec
  sbc column
  sta sky
  ldy #PANEL_ROWS
@row:
  cpy top
  bcs @ground
  lda sky
  and #31
  tax
  lda skyTiles, x
  jmp @put
@ground:
  bne @body
  lda cap
  jmp @put
@body:
  cpy #GRASS_ROW
  bcc @hill
  beq @grass
  lda #TILE_BRICKS
  jmp @put
@grass:
  lda #TILE_GRASS
  jmp @put
@hill:
  lda #TILE_HILL
@put:
  sta PPUDATA
  lda sky
  clc
  adc #11
  sta sky
  iny
  cpy #30
  bne @row
  inc column
  lda column
  cmp #64
  bne @column
  lda #CTRL_SPR1000
  sta PPUCTRL
  rts

; top = the hill's top row in this column; cap = its tile, shaped by
; whether the neighbouring columns are lower.
column_cap:
  ldx column
  lda heights, x
  sta top
  lda #TILE_TOP
  sta cap
  txa
  sec
  sbc #1
  and #63
  tax
  lda top
  cmp heights, x                ; carry clear: the left neighbour is lower
  bcs @leftSame
  lda #TILE_RISE
  sta cap
@leftSame:
  lda column
  clc
  adc #1
  and #63
  tax
  lda top
  cmp heights, x
  bcs @done
  lda cap
  cmp #TILE_RISE
  beq @peak
  lda #TILE_FALL
  sta cap
  rts
@peak:
  lda #TILE_PEAK
  sta cap
@done:
  rts

draw_attributes:
  lda #$23
  jsr write_attributes
  lda #$27
write_attributes:
  ldx #$C0
  jsr set_address
  ldx #0
@byte:
  txa
  lsr a
  lsr a
  lsr a
  tay
  lda attributeRows, y
  sta PPUDATA
  inx
  cpx #64
  bne @byte
  rts

; ---------------------------------------------------------------- data

.segment "RODATA"

palette:
  .byte $01, $19, $2A, $30      ; sky and hills, white stars
  .byte $01, $0F, $16, $30      ; panel: black, red shadow, white letters
  .byte $01, $17, $27, $29      ; ground: brown, orange, green grass
  .byte $01, $11, $21, $31
  .byte $01, $30, $16, $27      ; ship
  .byte $01, $24, $14, $30      ; balls
  .byte $01, $38, $28, $30      ; moon
  .byte $01, $0F, $0F, $0F      ; sprite 0, the panel's own black

; Attribute bytes per row of 32 x 32 areas.
attributeRows:
  .byte $55, $05, $00, $00, $00, $A0, $AA, $AA

title:
  .byte "ORVANDINE"
titleLength = * - title
bigLetters:
  .byte "ORVANDIE"                ; in the order of their tiles from $80

help:
  .byte "D-PAD MOVES  A FLASHES"
helpLength = * - help

skyTiles:
  .byte TILE_STAR, 0, 0, 0, 0, 0, 0, TILE_TINY, 0, 0, 0, 0, 0, 0, 0, 0
  .byte 0, 0, 0, TILE_TINY, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0

; Top row of the hills in each of the 64 columns.
heights:
  .byte 18, 19, 19, 19, 18, 18, 17, 17, 17, 17, 18, 18, 18, 18, 17, 16
  .byte 15, 14, 13, 12, 12, 12, 13, 14, 15, 15, 16, 16, 16, 16, 16, 16
  .byte 16, 16, 17, 18, 19, 20, 20, 20, 20, 19, 18, 17, 16, 15, 14, 14
  .byte 14, 15, 15, 15, 15, 15, 14, 13, 13, 13, 13, 13, 14, 15, 16, 17

; x, y, dx, dy of the balls
ballStart:
  .byte 20, 90, 160, 230
  .byte 70, 120, 160, 100
  .byte 1, 2, $FF, $FE
  .byte 1, $FF, 2, $FE

.segment "VECTORS"
  .word nmi, reset, irq
