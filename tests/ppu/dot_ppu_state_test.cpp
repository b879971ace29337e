// The dot PPU's state chunk: a state taken mid-line carries on as the
// machine it came from, and a chunk that does not fit is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/machine_state.h"
#include "dot_ppu_fixture.h"
#include "ppu/dot_ppu.h"
#include "ppu/dot_ppu_chunk.h"
#include "ppu/ppu_state.h"

namespace {

class DotPpuChunk : public DotPpuTest {
 protected:
  void busyScene() {
    for (size_t i = 0; i < sizeof chr; ++i) chr[i] = static_cast<uint8_t>(i * 37 + (i >> 5));
    for (size_t i = 0; i < sizeof nameTables; ++i) nameTables[i] = static_cast<uint8_t>(i * 11);
    for (int n = 0; n < 64; ++n)
      setSprite(n, static_cast<uint8_t>(n * 3), static_cast<uint8_t>(n), 0x20,
                static_cast<uint8_t>(n * 4));
    passResetPeriod();
    write(0x2005, 5);
    write(0x2005, 9);
    write(0x2001, 0x1E);
  }
};

TEST_F(DotPpuChunk, AStateTakenMidLineCarriesOnAsTheMachineItCameFrom) {
  busyScene();
  // In the middle of a tile group, of sprite evaluation and of the fetches.
  for (int dot : {100, 190, 262}) {
    runUntilDone(40, dot);
    std::vector<uint8_t> chunk = saveDotPpuChunk();
    PpuState saved = ppu;
    runUntilDone(241, 2);
    std::vector<uint32_t> expected = frame;
    std::vector<uint8_t> expectedChunk = saveDotPpuChunk();

    // Scramble what the chunk holds, then load it.
    runUntilDone(100, 33);
    ppu = saved;
    ASSERT_TRUE(checkDotPpuChunk(chunk.data(), chunk.size()));
    loadDotPpuChunk(chunk.data(), chunk.size());
    EXPECT_EQ(dotPpuScanline(), 40);
    EXPECT_EQ(dotPpuDot(), dot + 1);
    frame.assign(frame.size(), 0xDEADBEEF);
    runUntilDone(241, 2);
    EXPECT_EQ(saveDotPpuChunk(), expectedChunk) << "from dot " << dot;
    EXPECT_TRUE(std::equal(frame.begin() + 41 * pitch, frame.end(), expected.begin() + 41 * pitch))
        << "from dot " << dot;
  }
}

TEST_F(DotPpuChunk, ChunksThatDoNotFitAreRefused) {
  busyScene();
  runUntilDone(120, 70);
  std::vector<uint8_t> chunk = saveDotPpuChunk();
  ASSERT_TRUE(checkDotPpuChunk(chunk.data(), chunk.size()));
  EXPECT_FALSE(checkDotPpuChunk(chunk.data(), chunk.size() - 1));
  std::vector<uint8_t> longer = chunk;
  longer.push_back(0);
  EXPECT_FALSE(checkDotPpuChunk(longer.data(), longer.size()));
  std::vector<uint8_t> version = chunk;
  version[0] = 1;  // the layout without the status flags
  EXPECT_FALSE(checkDotPpuChunk(version.data(), version.size()));
  version[0] = 4;
  EXPECT_FALSE(checkDotPpuChunk(version.data(), version.size()));
  version[0] = 2;  // its layout has no read buffer's byte in flight
  EXPECT_FALSE(checkDotPpuChunk(version.data(), version.size()));
  // Line (at byte 9) past the frame and dot (byte 11) past the line.
  for (size_t at : {size_t{9}, size_t{11}}) {
    std::vector<uint8_t> bad = chunk;
    bad[at] = 0xFF;
    bad[at + 1] = 0x01;
    EXPECT_FALSE(checkDotPpuChunk(bad.data(), bad.size())) << at;
  }
  // Status flags beyond $2002's three (the byte before the read buffer's 9).
  std::vector<uint8_t> status = chunk;
  status[status.size() - 10] |= 0x01;
  EXPECT_FALSE(checkDotPpuChunk(status.data(), status.size()));
  // A state of the other TV system.
  powerUp(tvPal);
  std::vector<uint8_t> palChunk = saveDotPpuChunk();
  EXPECT_TRUE(checkDotPpuChunk(palChunk.data(), palChunk.size()));
  EXPECT_FALSE(checkDotPpuChunk(chunk.data(), chunk.size()));
}

// A chunk of the layout before the read buffer's byte in flight loads, with
// no byte on its way: the next $2007 read gives the buffer as it stands.
TEST_F(DotPpuChunk, AChunkWithoutTheReadBuffersByteInFlightLoads) {
  passResetPeriod();
  nameTables[0] = 0x5A;
  setAddress(0x2000);
  read(0x2007);
  std::vector<uint8_t> chunk = saveDotPpuChunk();  // the byte is on its way
  chunk.resize(chunk.size() - 9);
  chunk[0] = 2;
  ASSERT_TRUE(checkDotPpuChunk(chunk.data(), chunk.size()));
  loadDotPpuChunk(chunk.data(), chunk.size());
  EXPECT_EQ(read(0x2007), 0x5A);
}

}  // namespace
