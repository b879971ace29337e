// The APU inside the whole machine: set-up through initApu and a test image
// whose 6502 code plays a tone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apu/apu.h"
#include "apu/sample_buffer.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "tests/apu/storage_failure.h"
#include "tests/apu/tone.h"
#include "tests/support/machine_fixture.h"

namespace {

class ApuMachineTest : public MachineTest {};

}  // namespace

TEST_F(ApuMachineTest, InitApuReportsMissingSampleStorage) {
  sampleBuffer.releaseStorage();
  {
    // Allocation fails while this object lives. The inner block ends it, so the later initApu can
    // show that a failed set-up is recoverable.
    FailingSampleStorage failing;
    EXPECT_EQ(initApu(), 1);
  }
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"out of memory (initApu, sample_rate)"});
  EXPECT_EQ(sampleBuffer.capacity, 0);
  EXPECT_EQ(initApu(), 0);
  EXPECT_EQ(sampleBuffer.capacity, 65447);
}

TEST_F(ApuMachineTest, InitApuSetsTheRegionsClock) {
  machine.statusFlags = tvPal;
  ASSERT_EQ(initApu(), 0);
  EXPECT_EQ(sampleBuffer.factor, 1738u);  // 44100 / 1662450, 16.16
  machine.statusFlags = tvNtsc;
  ASSERT_EQ(initApu(), 0);
  // 44100 x 65536 / 1786840 = 1617.46, of which the whole part is kept.
  EXPECT_EQ(sampleBuffer.factor, 1617u);
  EXPECT_EQ(sampleBuffer.samplesAvailable(), 0);
}

TEST_F(ApuMachineTest, SquareWaveImagePlays440Hz) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("apu_square440.nes", readFileBytes(testRom("apu_square440.nes"))), 0);
  int frames = 0;
  // Clearing `running` on the 40th pump is what ends runFrames below.
  host.setPumpHandler([&frames] {
    if (++frames >= 40) machine.running = false;
  });
  const size_t before = host.writtenSamples().size();
  machine.running = true;
  runFrames();
  ASSERT_EQ(frames, 40);
  const std::vector<int16_t>& written = host.writtenSamples();
  // Skip the first frames: the program sets the channel up during the first one.
  ASSERT_GT(written.size(), before + 35 * 735);
  // At 44100 / 60 = 735 samples a frame, this drops five frames. The assertion above guarantees
  // that the start lies inside the vector.
  std::vector<int16_t> samples(written.begin() + static_cast<std::ptrdiff_t>(before + 5 * 735),
                               written.end());
  // The search covers 50 to 4000 Hz, so a wrong octave would be found and fail.
  EXPECT_NEAR(strongestFrequency(samples, 44100, 50, 4000), 440, 2);
}
