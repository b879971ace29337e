// Music files through orvandine-run: the song a run writes (--track), its
// pitch, bank switching, the play routine's rate, each expansion chip
// enabled by its header bit, and --mute, which leaves the other channels'
// samples exactly as they were, as the default mix leaves a cartridge's.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"

namespace {

std::string musicFile(const std::string& name) { return testRom("music/" + name); }

class MusicRun : public ::testing::Test {
 public:
  void SetUp() override {
    char pattern[] = "/tmp/orvandine-music-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The run's samples; fails the test when the run does.
  std::vector<int16_t> samples(std::vector<std::string> options, int frames = 60) {
    const std::string wav = folder + "/out.wav";
    std::vector<std::string> command{ORVANDINE_RUNNER, "--frames", std::to_string(frames), "--wav",
                                     wav};
    command.insert(command.end(), options.begin(), options.end());
    last = runProgram(command, folder + "/stderr.txt");
    EXPECT_EQ(last.status, 0) << last.err;
    const std::vector<uint8_t> bytes = readFileBytes(wav);
    if (bytes.size() < 44) return {};
    std::vector<int16_t> out((bytes.size() - 44) / 2);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }
  ProgramRun run(std::vector<std::string> options) {
    options.insert(options.begin(), ORVANDINE_RUNNER);
    return runProgram(options, folder + "/stderr.txt");
  }

  std::string folder;
  ProgramRun last;
};

struct Tone {
  double swing = 0;
  double hertz = 0;
};

// The part after the first 0.2 s: its peak-to-peak swing and its pitch from
// the rising crossings of its middle.
Tone measure(const std::vector<int16_t>& samples) {
  Tone t;
  if (samples.size() < 8820 + 2) return t;
  const std::vector<int16_t> part(samples.begin() + 8820, samples.end());
  const auto [low, high] = std::minmax_element(part.begin(), part.end());
  t.swing = double(*high) - *low;
  const double middle = (double(*low) + *high) / 2;
  std::vector<size_t> rises;
  for (size_t i = 1; i < part.size(); ++i)
    if (part[i - 1] < middle && part[i] >= middle) rises.push_back(i);
  if (rises.size() > 2)
    t.hertz = (rises.size() - 1) * 44100.0 / double(rises.back() - rises.front());
  return t;
}

TEST_F(MusicRun, APulseStartedByInitPlaysItsPitch) {
  for (const char* timing : {"classic", "exact"}) {
    const Tone tone = measure(samples({"--timing", timing, musicFile("pulse440.nsf")}));
    EXPECT_NEAR(tone.hertz, 440.0, 440.0 * 0.005) << timing;
    EXPECT_GT(tone.swing, 5000) << timing;
  }
}

TEST_F(MusicRun, TrackChoosesTheSong) {
  EXPECT_NEAR(measure(samples({"--track", "2", musicFile("two_songs.nsf")})).hertz, 879.4, 4);
  EXPECT_NEAR(measure(samples({"--track", "1", musicFile("two_songs.nsf")})).hertz, 439.7, 2);
  // 0 is the file's starting song: the second of this NSFe file.
  EXPECT_NEAR(measure(samples({"--track", "0", musicFile("nsfe_tracks.nsfe")})).hertz, 879.4, 4);
  EXPECT_NEAR(measure(samples({musicFile("nsfe_tracks.nsfe")})).hertz, 879.4, 4);

  const ProgramRun tooFar = run({"--track", "3", musicFile("two_songs.nsf")});
  EXPECT_NE(tooFar.status, 0);
  EXPECT_NE(tooFar.err.find("the music file has 2 songs, not 3"), std::string::npos) << tooFar.err;
  const ProgramRun cartridge = run({"--track", "1", testRom("smoke.nes")});
  EXPECT_NE(cartridge.status, 0);
  EXPECT_NE(cartridge.err.find("--track is for music files"), std::string::npos) << cartridge.err;
}

TEST_F(MusicRun, CodeRunsFromTheMmc5sExRam) {
  for (const char* timing : {"classic", "exact"})
    EXPECT_NEAR(measure(samples({"--timing", timing, musicFile("mmc5_exram.nsf")})).hertz, 439.7, 2)
        << timing;
}

TEST_F(MusicRun, BankSwitchingThrough5FF9ShowsTheOtherBank) {
  // $9000 holds the period of 879.4 Hz until init switches in the bank with 439.7 Hz's.
  EXPECT_NEAR(measure(samples({musicFile("banks.nsf")})).hertz, 439.7, 2);
}

// Play counts its calls at $00-$01, init leaves the song at $02 and the TV
// system at $03.
std::vector<uint8_t> ramAfter(MusicRun& test, std::vector<std::string> options) {
  const std::string dump = test.folder + "/ram.bin";
  options.insert(options.begin(), {"--frames", "60", "--dump-ram", dump});
  const ProgramRun result = test.run(options);
  EXPECT_EQ(result.status, 0) << result.err;
  return readFileBytes(dump);
}

// Init gives each bank register its own bank and copies what each window then
// shows to $00 up, then what it wrote to RAM: banks 2, 3, ... and $A5.
TEST_F(MusicRun, EachBankRegisterSwitchesItsOwnWindow) {
  struct Case {
    const char* file;
    std::vector<uint8_t> ram;
  };
  const Case cases[] = {
      // $5FF8-$5FFE: $8000-$E000; RAM at $6000.
      {"bank_registers.nsf", {2, 3, 4, 5, 6, 7, 8, 0xA5}},
      // FDS: $5FF6-$5FFE load $6000-$E000, and the RAM at $9000 keeps a write.
      {"bank_registers_fds.nsf", {2, 3, 4, 5, 6, 7, 8, 9, 10, 0xA5}},
  };
  for (const Case& c : cases)
    for (const char* timing : {"classic", "exact"}) {
      std::vector<uint8_t> ram = ramAfter(*this, {"--timing", timing, musicFile(c.file)});
      ASSERT_GE(ram.size(), c.ram.size()) << c.file;
      ram.resize(c.ram.size());
      EXPECT_EQ(ram, c.ram) << c.file << " " << timing;
    }
}

TEST_F(MusicRun, PlayRunsAtTheFilesRateWithTheSongAndTvSystem) {
  // 8333 microseconds: 120 calls in the 60 frames of a second.
  std::vector<uint8_t> ram = ramAfter(*this, {"--track", "3", musicFile("play_rate.nsf")});
  ASSERT_GE(ram.size(), 4u);
  EXPECT_EQ(ram[0] | ram[1] << 8, 120);
  EXPECT_EQ(ram[2], 2);
  EXPECT_EQ(ram[3], 0);
  ram = ramAfter(*this, {"--timing", "exact", musicFile("play_rate.nsf")});
  ASSERT_GE(ram.size(), 4u);
  EXPECT_NEAR(ram[0] | ram[1] << 8, 120, 1);
  // PAL takes the header's PAL rate (19997: 50 a second) and says so in X.
  ram = ramAfter(*this, {"--pal", musicFile("play_rate.nsf")});
  ASSERT_GE(ram.size(), 4u);
  EXPECT_EQ(ram[0] | ram[1] << 8, 60);
  EXPECT_EQ(ram[3], 1);
}

struct ChipTone {
  const char* chip;
  double hertz;
};

const ChipTone chipTones[] = {
    {"vrc6", 439.7}, {"vrc7", 439.3}, {"fds", 440.1},
    {"mmc5", 439.7}, {"n163", 440.0}, {"5b", 439.7},
};

class ChipBit : public MusicRun, public ::testing::WithParamInterface<ChipTone> {};

TEST_P(ChipBit, EnablesItsChip) {
  const ChipTone& chip = GetParam();
  const std::string name = std::string("chip_") + chip.chip;
  for (const char* timing : {"classic", "exact"}) {
    const Tone on = measure(samples({"--timing", timing, musicFile(name + ".nsf")}));
    EXPECT_NEAR(on.hertz, chip.hertz, chip.hertz * 0.005) << timing;
    EXPECT_GT(on.swing, 4000) << timing;
  }
  // The same writes with the header's bit clear reach no chip.
  EXPECT_EQ(measure(samples({musicFile(name + "_off.nsf")})).swing, 0);
  // And the mixer's mute of the chip leaves it out.
  EXPECT_EQ(measure(samples({"--mute", chip.chip, musicFile(name + ".nsf")})).swing, 0);
}

// Every channel's name but `kept`, each after a --mute.
std::vector<std::string> muteAllBut(const std::string& kept) {
  std::vector<std::string> options;
  for (const char* channel : {"pulse1", "pulse2", "triangle", "noise", "dmc", "vrc6", "vrc7", "fds",
                              "mmc5", "n163", "5b"})
    if (channel != kept) options.insert(options.end(), {"--mute", channel});
  return options;
}

TEST_P(ChipBit, IsHeardAloneAmongAllTheChipsAtOnce) {
  // The file starts every chip's tone and the 2A03's pulse; the chip alone
  // sounds as in its own file.
  const ChipTone& chip = GetParam();
  const Tone own = measure(samples({musicFile(std::string("chip_") + chip.chip + ".nsf")}));
  std::vector<std::string> options = muteAllBut(chip.chip);
  options.push_back(musicFile("all_chips.nsf"));
  const Tone alone = measure(samples(options));
  EXPECT_NEAR(alone.hertz, chip.hertz, chip.hertz * 0.005);
  EXPECT_NEAR(alone.swing, own.swing, own.swing * 0.02);
}

TEST_F(MusicRun, The2A03PlaysBesideAllTheChips) {
  std::vector<std::string> options = muteAllBut("pulse1");
  options.push_back(musicFile("all_chips.nsf"));
  const Tone pulse = measure(samples(options));
  const Tone own = measure(samples({musicFile("pulse440.nsf")}));
  EXPECT_NEAR(pulse.hertz, 439.7, 2);
  EXPECT_NEAR(pulse.swing, own.swing, own.swing * 0.02);
  // Together they are louder than any one of them.
  EXPECT_GT(measure(samples({musicFile("all_chips.nsf")})).swing, 2 * own.swing);
}

INSTANTIATE_TEST_SUITE_P(Music, ChipBit, ::testing::ValuesIn(chipTones), [](const auto& info) {
  return std::string(info.param.chip == std::string("5b") ? "Sunsoft5b" : info.param.chip);
});

TEST_F(MusicRun, MuteLeavesTheOtherChannelsSamplesUnchanged) {
  // Song 1 plays the pulse and the triangle, song 2 the same pulse alone.
  const std::vector<int16_t> both = samples({"--track", "1", musicFile("mix.nsf")});
  const std::vector<int16_t> pulseAlone = samples({"--track", "2", musicFile("mix.nsf")});
  const std::vector<int16_t> muted =
      samples({"--track", "1", "--mute", "triangle", musicFile("mix.nsf")});
  ASSERT_FALSE(both.empty());
  EXPECT_NE(both, pulseAlone);
  EXPECT_EQ(muted, pulseAlone);
  // Muting both leaves nothing.
  EXPECT_EQ(measure(samples({"--track", "1", "--mute", "triangle", "--mute", "pulse1",
                             musicFile("mix.nsf")}))
                .swing,
            0);
  const ProgramRun bad = run({"--mute", "kazoo", musicFile("mix.nsf")});
  EXPECT_NE(bad.status, 0);
  EXPECT_NE(bad.err.find("--mute takes pulse1"), std::string::npos) << bad.err;
}

TEST_F(MusicRun, MuteWorksOnACartridgeToo) {
  // The cartridge plays pulse 1 alone: muting pulse 2 changes nothing, muting pulse 1 all.
  const std::vector<int16_t> plain = samples({testRom("apu_square440.nes")});
  EXPECT_EQ(samples({"--mute", "pulse2", testRom("apu_square440.nes")}), plain);
  EXPECT_EQ(measure(samples({"--mute", "pulse1", testRom("apu_square440.nes")})).swing, 0);
}

// The mixer at its defaults is the sound unit's own mix: these WAVs of ten
// seconds are, byte for byte, what the runner wrote before there was a mixer.
// (The chips' voices are left out: their levels' last bits are the compiler's.)
TEST_F(MusicRun, TheDefaultMixLeavesACartridgesWavAsItWas) {
  struct Case {
    std::string image;
    uint32_t crc;
  };
  const Case cases[] = {
      {testRom("apu_square440.nes"), 0xC7AA3623},
      {sharedRom("accuracy/apu_test/rom_singles/8-dmc_rates.nes"), 0x228FAA17},
      {sharedRom("accuracy/apu_reset/4017_timing.nes"), 0x96ADA8A6},
  };
  for (const Case& c : cases) {
    if (c.image.empty()) continue;  // without the shared images
    const std::string wav = folder + "/out.wav";
    const ProgramRun result = run({"--frames", "600", "--wav", wav, c.image});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<uint8_t> bytes = readFileBytes(wav);
    EXPECT_EQ(static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size()))), c.crc)
        << c.image;
  }
}

TEST_F(MusicRun, TheMixerMutesACartridgesChipToo) {
  // The tone image plays the 2A03 pulse for a second, then the VRC6's tone.
  const std::vector<int16_t> muted = samples({"--mute", "vrc6", testRom("tone_vrc6.nes")}, 150);
  ASSERT_GT(muted.size(), size_t(150 * 730));
  const auto swing = [&](int first, int last) {
    const auto [low, high] =
        std::minmax_element(muted.begin() + first * 735, muted.begin() + last * 735);
    return *high - *low;
  };
  EXPECT_GT(swing(10, 50), 5000);
  EXPECT_EQ(swing(80, 140), 0);
}

TEST_F(MusicRun, AStateOfTheSongResumesIt) {
  const ProgramRun saved = run({"--home", folder, "--frames", "30", "--save-state", "4", "--track",
                                "2", musicFile("two_songs.nsf")});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // Loaded in a run that would start at song 1, the state goes on with song 2.
  EXPECT_NEAR(
      measure(samples({"--home", folder, "--load-state", "4", musicFile("two_songs.nsf")})).hertz,
      879.4, 4);
  // It is no state of another music file.
  std::filesystem::copy_file(folder + "/states/two_songs.ss4.orv", folder + "/states/mix.ss4.orv");
  const ProgramRun other =
      run({"--home", folder, "--load-state", "4", "--frames", "1", musicFile("mix.nsf")});
  EXPECT_NE(other.status, 0);
  EXPECT_NE(other.err.find("another image"), std::string::npos) << other.err;
}

}  // namespace
