/*
 * Frames each chunk kind's bytes with a tag and a length when saving, and takes them apart again
 * in two passes when loading. stageStateChunks notes where each known chunk lies and runs every
 * check; applyStateChunks then hands the same bytes to the load functions. A staged entry belongs
 * to the table row of the same index and only points into the region, so the region's bytes must
 * stay in place until the apply is done.
 */
#include "state/state_chunks.h"

#include <cstring>

#include "state/board_chunk.h"
#include "state/image_chunk.h"
#include "state/music_chunk.h"
#include "state/save_state.h"
#include "state/timing_chunk.h"

namespace {

// Row order is the order of saving, checking and loading, so a state with several faults reports
// the first failing row's code, and TIME is loaded before DPPU. IMGC has no load: it only decides
// whether the state fits.
constexpr StateChunkKind chunkKinds[] = {
    {{'I', 'M', 'G', 'C'},
     saveImageChunk,
     checkImageChunk,
     nullptr,
     nullptr,
     errorOtherImage,
     "This state was saved from another image (QuickState)"},
    {{'T', 'I', 'M', 'E'},
     saveTimingChunk,
     checkTimingChunk,
     loadTimingChunk,
     nullptr,
     errorOtherTiming,
     "This state was saved with the other timing model: switch CPU > Exact Timing to load it "
     "(QuickState)",
     timingChunkMayBeAbsent},
    {{'D', 'P', 'P', 'U'},
     saveDotPpuStateChunk,
     checkDotPpuStateChunk,
     loadDotPpuStateChunk,
     nullptr,
     errorDotPpu,
     "Error dot ppu (QuickState)",
     timingChunkMayBeAbsent},
    {{'B', 'R', 'D', 'X'},
     saveBoardChunk,
     checkBoardChunk,
     loadBoardChunk,
     boardChunkAbsent,
     errorBoard,
     "Error board (QuickState)"},
    {{'N', 'S', 'F', 'P'},
     saveMusicChunk,
     checkMusicChunk,
     loadMusicChunk,
     nullptr,
     errorMusic,
     "This state is not one of the music file playing (QuickState)",
     musicChunkMayBeAbsent},
};

constexpr size_t chunkHeaderBytes = 8;

uint32_t readLength(const uint8_t* bytes) {
  // The top byte is widened to unsigned first, as shifting 0x80 or more by 24 would reach an int's
  // sign bit. Bytes 10 01 00 00 (hex) give 0x110, or 272.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The table's row for `tag`, or -1.
int kindOf(const uint8_t* tag) {
  for (size_t i = 0; i < std::size(chunkKinds); ++i)
    if (std::memcmp(chunkKinds[i].tag, tag, 4) == 0) return static_cast<int>(i);
  return -1;
}

// Calls `each`(tag, bytes) for every chunk; false when the region does not
// end exactly with its last chunk.
template <typename Each>
bool forEachChunk(ChunkBytes region, Each each) {
  size_t at = 0;
  while (at < region.size()) {
    if (region.size() - at < chunkHeaderBytes) return false;
    const uint8_t* header = region.data() + at;
    const uint32_t length = readLength(header + 4);
    at += chunkHeaderBytes;
    // Comparing with what is left, instead of adding to `at`, keeps a huge length from wrapping
    // round. In a 20-byte region the first chunk may have 12 bytes; 13 is refused.
    if (length > region.size() - at) return false;
    if (!each(header, region.subspan(at, length))) return false;
    at += length;
  }
  // An empty region gets here at once, so a state without chunks is well formed.
  return true;
}

}  // namespace

std::span<const StateChunkKind> stateChunkKinds() { return chunkKinds; }

bool appendStateChunks(std::vector<uint8_t>& out) {
  // Kept between states, so the rewind ring's saves allocate nothing once warm.
  static std::vector<uint8_t> bytes;
  for (const StateChunkKind& kind : chunkKinds) {
    bytes.clear();
    // A kind that returns true without adding bytes still gets a header, with length 0.
    if (!kind.save(bytes)) continue;
    // On this failure `out` keeps the chunks appended before it.
    if (bytes.size() > UINT32_MAX) return false;
    const auto length = static_cast<uint32_t>(bytes.size());
    out.insert(out.end(), kind.tag, kind.tag + 4);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(length >> (8 * i)));
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return true;
}

bool chunksParse(ChunkBytes region) {
  return forEachChunk(region, [](const uint8_t*, ChunkBytes) { return true; });
}

int stageStateChunks(ChunkBytes region, StagedChunks& staged) {
  // Resets every entry, so a vector used for an earlier state carries nothing over.
  staged.assign(std::size(chunkKinds), FoundChunk{});
  const bool parsed = forEachChunk(region, [&](const uint8_t* tag, ChunkBytes bytes) {
    const int kind = kindOf(tag);
    if (kind < 0) return true;  // a chunk of a later version
    FoundChunk& found = staged[static_cast<size_t>(kind)];
    if (found.present) return false;  // which of the two would be meant?
    found = {true, bytes};
    return true;
  });
  // A repeated tag ends the walk early and so gives the same code as a broken length.
  if (!parsed) return errorChunks;
  for (size_t i = 0; i < staged.size(); ++i) {
    const StateChunkKind& kind = chunkKinds[i];
    // A chunk that is there must pass its check; a missing one is refused only if its row has a
    // mayBeAbsent that says no. A state without TIME thus gives errorOtherTiming while the exact
    // model is on.
    if (staged[i].present ? !kind.check(staged[i].bytes) : kind.mayBeAbsent && !kind.mayBeAbsent())
      return kind.errorCode;
  }
  return 0;
}

// Call this only after stageStateChunks returned 0, since no load reports a failure.
void applyStateChunks(const StagedChunks& staged) {
  for (size_t i = 0; i < staged.size(); ++i) {
    const StateChunkKind& kind = chunkKinds[i];
    if (staged[i].present && kind.load)
      kind.load(staged[i].bytes);
    else if (!staged[i].present && kind.absent)
      kind.absent();
  }
}

const char* stateChunkMessage(int code) {
  if (code == errorChunks) return "Error chunks (QuickState)";
  for (const StateChunkKind& kind : chunkKinds)
    if (kind.errorCode == code) return kind.message;
  return nullptr;
}
