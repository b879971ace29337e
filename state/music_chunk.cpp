/*
 * Packs the player's state and then the board's into one chunk, with the player's length in four
 * little-endian bytes in front. The board's part has no length of its own: it is whatever remains.
 * Loading makes the same split without testing it, so a chunk must pass checkMusicChunk first.
 */
#include "state/music_chunk.h"

#include "nsf/music_board.h"
#include "nsf/music_player.h"

namespace {

constexpr size_t lengthBytes = 4;

uint32_t playerLength(ChunkBytes bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

bool saveMusicChunk(std::vector<uint8_t>& out) {
  if (!musicLoaded()) return false;
  const std::vector<uint8_t> player = saveMusicPlayer();
  const std::vector<uint8_t> board = saveMusicBoard();
  for (size_t i = 0; i < lengthBytes; ++i)
    out.push_back(static_cast<uint8_t>(player.size() >> (8 * i)));
  out.insert(out.end(), player.begin(), player.end());
  out.insert(out.end(), board.begin(), board.end());
  return true;
}

bool checkMusicChunk(ChunkBytes bytes) {
  if (!musicLoaded() || bytes.size() < lengthBytes) return false;
  const uint32_t player = playerLength(bytes);
  // The subtraction cannot wrap, as the size is at least 4 here; in a 10-byte chunk the player may
  // take up to 6.
  if (player > bytes.size() - lengthBytes) return false;
  return musicPlayerStateFits(bytes.data() + lengthBytes, player) &&
         musicBoardStateFits(bytes.data() + lengthBytes + player,
                             bytes.size() - lengthBytes - player);
}

void loadMusicChunk(ChunkBytes bytes) {
  const uint32_t player = playerLength(bytes);
  // The song first: the board's program is made for it.
  loadMusicPlayer(bytes.data() + lengthBytes, player);
  loadMusicBoard(bytes.data() + lengthBytes + player, bytes.size() - lengthBytes - player);
}

bool musicChunkMayBeAbsent() { return !musicLoaded(); }
