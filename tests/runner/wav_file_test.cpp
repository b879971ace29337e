// The WAV file the runner streams: sizes put right at the end, and a stream
// that would pass what the header's sizes can describe is refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "runner/sound_file.h"
#include "tests/support/machine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Joins four bytes with the lowest first. The last byte is cast before its shift so that a value
// of 0x80 or more doesn't land in the sign bit of an int. The caller must have at + 3 inside the
// vector.
uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
         static_cast<uint32_t>(bytes[at + 3]) << 24;
}

class WavFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvandine-wav-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    path = std::string(pattern) + "/sound.wav";
  }
  void TearDown() override { fs::remove_all(fs::path(path).parent_path()); }
  std::string path;
};

TEST_F(WavFileTest, FramesAppendAndTheSizesArePutRightAtTheEnd) {
  const std::vector<int16_t> frame = {1, -2, 300, -32768, 32767};
  WavFile wav(path);
  ASSERT_TRUE(wav.isOpen()) << wav.problem();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(wav.append(frame.data(), frame.size()));
  ASSERT_TRUE(wav.finish()) << wav.problem();
  const std::vector<uint8_t> bytes = readFileBytes(path);
  // Three appends of five 2-byte samples give 30 bytes behind a 44-byte header. The size at offset
  // 4 leaves out the first 8 bytes of the file, hence 36 + 30.
  ASSERT_EQ(bytes.size(), 44u + 30);
  EXPECT_EQ(le32(bytes, 4), 36u + 30);
  EXPECT_EQ(le32(bytes, 40), 30u);
  EXPECT_EQ(bytes[44 + 4], 0x2C);  // 300, little-endian
  EXPECT_EQ(bytes[44 + 5], 0x01);
}

TEST_F(WavFileTest, SoundBeyondWhatTheHeaderCanDescribeIsRefused) {
  writeFileBytes(path, {9, 9});
  const std::vector<int16_t> frame(100, 7);
  WavFile wav(path, 250);  // room for 125 samples
  ASSERT_TRUE(wav.append(frame.data(), frame.size()));
  EXPECT_FALSE(wav.append(frame.data(), frame.size()));
  EXPECT_EQ(wav.problem(), "the sound is longer than the 4 GB a WAV file can hold");
  // One more sample would end at 202 bytes, within the limit of 250, so this refusal comes from
  // the earlier failure.
  EXPECT_FALSE(wav.append(frame.data(), 1)) << "nothing more is written";
  EXPECT_FALSE(wav.finish());
  EXPECT_EQ(readFileBytes(path), (std::vector<uint8_t>{9, 9})) << "the previous file stays";
}

}  // namespace
