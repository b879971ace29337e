#include "ppu/dot_ppu_chunk.h"

#include <algorithm>
#include <optional>

#include "core/machine_state.h"
#include "ppu/dot_ppu.h"
#include "ppu/dot_ppu_background.h"
#include "ppu/dot_ppu_pixels.h"
#include "ppu/dot_ppu_registers.h"
#include "ppu/dot_ppu_sprites.h"
#include "ppu/dot_ppu_state.h"

namespace {

// 2: the status register's flags at the end; 3: then the read buffer's byte
// in flight. A version 2 chunk loads with no byte in flight.
constexpr uint8_t chunkVersion = 3;
constexpr uint8_t oldestVersion = 2;

struct Packer {
  uint8_t version = chunkVersion;
  std::vector<uint8_t> bytes;
  template <typename T>
  void field(T& value) {
    uint64_t bits = static_cast<uint64_t>(value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
};

struct Unpacker {
  uint8_t version;
  const uint8_t* bytes;
  size_t size;
  size_t at = 0;
  bool fits = true;
  template <typename T>
  void field(T& value) {
    if (at + sizeof(T) > size) {
      fits = false;
      return;
    }
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t{bytes[at + i]} << (8 * i);
    at += sizeof(T);
    value = static_cast<T>(bits);
  }
};

template <class Archive>
void visitSprite(Archive& a, DotSprite& s) {
  a.field(s.low);
  a.field(s.high);
  a.field(s.attributes);
  a.field(s.x);
}

// What the chunk holds: the dot PPU's own record and the status register's
// three flags, which the classic sections leave to the frame's position.
struct DotPpuFields {
  DotPpu d;
  uint8_t status = 0;  // VBlank, sprite-0 hit, overflow: $2002's bits 7-5
};

uint8_t statusFlags() {
  return static_cast<uint8_t>(ppu.vblankFlag | ppu.spriteZeroHit | ppu.spriteOverflow);
}

void setStatusFlags(uint8_t status) {
  ppu.vblankFlag = status & 0x80;
  ppu.spriteZeroHit = status & 0x40;
  ppu.spriteOverflow = status & 0x20;
}

// The chunk's layout, one field after the other, little-endian.
template <class Archive>
void visit(Archive& a, DotPpuFields& fields) {
  DotPpu& d = fields.d;
  a.field(d.nextDotTick);
  a.field(d.line);
  a.field(d.dot);
  a.field(d.dotTicks);
  for (bool* flag : {&d.pal, &d.oddFrame, &d.frameEnded, &d.shortLine, &d.writesBlocked,
                     &d.vblankSuppressed, &d.copyPending})
    a.field(*flag);
  a.field(d.copyTick);
  for (uint64_t& tick : d.latchRefresh) a.field(tick);
  a.field(d.nameByte);
  a.field(d.attributeBits);
  a.field(d.patternLow);
  for (DotTile& tile : d.tiles) {
    a.field(tile.low);
    a.field(tile.high);
    a.field(tile.attribute);
  }
  for (uint8_t& byte : d.secondary) a.field(byte);
  SpriteEvaluation& e = d.evaluation;
  a.field(e.phase);
  a.field(e.found);
  a.field(e.copyLeft);
  a.field(e.written);
  a.field(e.bus);
  a.field(e.first);
  a.field(e.zeroFound);
  for (DotSprite& sprite : d.fetched) visitSprite(a, sprite);
  a.field(d.fetchedCount);
  a.field(d.fetchedZero);
  for (DotSprite& sprite : d.shown) visitSprite(a, sprite);
  a.field(d.shownCount);
  a.field(d.shownZero);
  a.field(fields.status);
  if (a.version < 3) return;
  a.field(d.bufferFillTick);
  a.field(d.bufferBefore);
}

// While scanning, secondary OAM holds four bytes a sprite found, less what
// is still to copy of the last one; the scan stops at eight whole sprites.
bool evaluationInRange(const SpriteEvaluation& e) {
  if (e.phase > EvaluationPhase::done || e.found > 8 || e.copyLeft > 3 || e.written > 32)
    return false;
  if (e.phase != EvaluationPhase::scanning) return true;
  if (e.copyLeft && !e.found) return false;
  return e.written == 4 * e.found - e.copyLeft && (e.found < 8 || e.copyLeft);
}

bool inRange(const DotPpuFields& fields) {
  const DotPpu& d = fields.d;
  if (fields.status & 0x1F) return false;
  bool pal = tvSystem() == tvPal;
  int lines = pal ? 312 : 262;
  if (d.pal != pal || d.dotTicks != (pal ? 5 : 4)) return false;
  if (d.line >= lines || d.dot > 340 || d.attributeBits > 3) return false;
  for (const DotTile& tile : d.tiles)
    if (tile.attribute > 3) return false;
  return evaluationInRange(d.evaluation) && d.fetchedCount <= 8 && d.shownCount <= 8;
}

std::optional<DotPpuFields> unpack(const uint8_t* bytes, size_t size) {
  if (size < 1 || bytes[0] < oldestVersion || bytes[0] > chunkVersion) return std::nullopt;
  Unpacker in{bytes[0], bytes + 1, size - 1};
  DotPpuFields staged;
  visit(in, staged);
  if (!in.fits || in.at != in.size || !inRange(staged)) return std::nullopt;
  return staged;
}

}  // namespace

std::vector<uint8_t> saveDotPpuChunk() {
  dotPpuCatchUp();
  settleSpriteEvaluation();
  settleBackgroundFetches();
  Packer out;
  out.bytes.push_back(chunkVersion);
  DotPpuFields copy{dotPpu, statusFlags()};
  visit(out, copy);
  return out.bytes;
}

bool checkDotPpuChunk(const uint8_t* bytes, size_t size) { return unpack(bytes, size).has_value(); }

void loadDotPpuChunk(const uint8_t* bytes, size_t size) {
  std::optional<DotPpuFields> staged = unpack(bytes, size);
  if (!staged) return;
  dotPpu = staged->d;
  setStatusFlags(staged->status);
  // The state had run to the dot before its next one.
  dotPpu.askedTick =
      dotPpu.nextDotTick >= dotPpu.dotTicks ? dotPpu.nextDotTick - dotPpu.dotTicks : 0;
  forgetOwedFetches();
  forgetKeptSpriteCount();
  forgetVblankEdge();
  recheckOpenBus();
  buildSpritePixels();
  startLinePixels(dotPpu.dot ? std::min(dotPpu.dot - 1u, 256u) : 0);
}
