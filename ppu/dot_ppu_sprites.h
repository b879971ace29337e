// The dot PPU's sprites: secondary OAM and its evaluation over dots 65-256,
// the row fetches of dots 257-320 for the next line, and the pixels of the
// sprites on the line being drawn.
#pragma once

#include <cstdint>

#include "ppu/dot_ppu_background.h"

// Dots 1-64 fill secondary OAM with $FF; call for a stretch that touches them.
void clearSecondaryOam();
// The evaluation's dots among [from, to) of the current visible line. A
// line that cannot overflow is evaluated whole when it reaches dot 256;
// before a register access that sees or changes the evaluation, settle it:
// it then steps up to the dot that has run.
void evaluateSprites(unsigned from, unsigned to);
void settleSpriteEvaluation();
// Whether dots [from, to] of the current line may raise the sprite-0 hit or
// the overflow flag.
bool spriteFlagsMayChange(unsigned from, unsigned to);
// What a register write may change: OAM, OAMADDR, the sprite height.
void forgetKeptSpriteCount();
// The sprite fetches among dots [from, to) (within 257-320) of the current
// line; lineTick is the tick of its dot 0.
void fetchSprites(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners);
// A new line begins: the rows fetched become the rows shown, evaluation starts afresh.
void startLineSprites();
// What a $2004 read sees while the PPU renders, after `dot` has run.
uint8_t oamBusDuringRendering(unsigned dot);

// The shown sprites' pixels by X: 0 where none is opaque, else bit 7 set,
// bit 6 for sprite 0, bit 5 behind the background and bits 0-3 the palette
// index within the sprite palettes. Only [spritePixelsFrom, spritePixelsTo)
// can be non-zero.
extern uint8_t spritePixels[256];
extern unsigned spritePixelsFrom;
extern unsigned spritePixelsTo;
// Builds spritePixels from the shown rows (a new line, a loaded state).
void buildSpritePixels();
