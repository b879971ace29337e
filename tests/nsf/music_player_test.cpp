// A music file opened as an image: its starting song, the keys, the next
// song at a song's length or after its silence, pause, states, and what
// loading it in place of a cartridge (and back) leaves.
#include "nsf/music_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/main_window.h"
#include "app/time_tools.h"
#include "apu/sound_mixer.h"
#include "cart/image.h"
#include "cart/image_path.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/timing_model.h"
#include "core/tv_system.h"
#include "platform/command_ids.h"
#include "ppu/colour_table.h"
#include "tests/support/archive_writer.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr int keyLeft = 0xCB, keyRight = 0xCD, keySpace = 0x39, keyHome = 0xC7;

class MusicPlayerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  int load(const std::string& music) {
    return loadImageFile(music, readFileBytes(testRom("music/" + music)));
  }
  // The loudest sample of the next `frames` frames.
  int loudestOf(int frames) {
    host.clearWrittenSamples();
    runForFrames(frames);
    int loudest = 0;
    for (int16_t s : host.writtenSamples()) loudest = std::max(loudest, std::abs(int{s}));
    return loudest;
  }
  // Holds `scanCode` down for three frames from the pump of frame `first`.
  std::function<void(int)> tap(int scanCode, int first) {
    return [this, scanCode, first](int frame) {
      if (frame == first) host.setKey(scanCode, true);
      if (frame == first + 3) host.setKey(scanCode, false);
    };
  }
};

TEST_F(MusicPlayerTest, OpensAtTheStartingSong) {
  ASSERT_EQ(load("nsfe_tracks.nsfe"), loadDone);
  EXPECT_TRUE(machineHasImage());
  ASSERT_TRUE(musicLoaded());
  EXPECT_EQ(currentSong(), 2);
  EXPECT_EQ(loadedMusic().title, "NSFe tracks");
  EXPECT_EQ(songLengthMilliseconds(), 2500);
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(MusicPlayerTest, FadesOutAndMovesOnAtTheSongsLength) {
  ASSERT_EQ(load("nsfe_tracks.nsfe"), loadDone);
  // 2.5 s, then a fade of 1 s.
  runForFrames(120);
  const int full = loudestOf(24);  // 2.0-2.4 s
  runForFrames(24);
  const int fading = loudestOf(12);  // 2.8-3.0 s: from 70 %
  runForFrames(18);
  const int faded = loudestOf(6);  // 3.3-3.4 s: from 20 %
  EXPECT_EQ(currentSong(), 2);
  EXPECT_GT(full, 3000);
  EXPECT_NEAR(fading, full * 0.7, full * 0.1);
  EXPECT_NEAR(faded, full * 0.2, full * 0.1);
  runForFrames(10);
  EXPECT_EQ(currentSong(), 3);
  EXPECT_LT(songMilliseconds(), 200);
  // The next song is heard at its full level again.
  EXPECT_GT(loudestOf(30), full * 0.9);
  // The third song has no length and never falls silent: it stays.
  runForFrames(240);
  EXPECT_EQ(currentSong(), 3);
}

TEST_F(MusicPlayerTest, MovesOnAfterThreeSecondsOfSilenceOrASetLength) {
  ASSERT_EQ(load("play_rate.nsf"), loadDone);  // silent
  runForFrames(170);
  EXPECT_EQ(currentSong(), 1);
  runForFrames(20);
  EXPECT_EQ(currentSong(), 2);

  musicSettings().silenceSeconds = 0;
  musicSettings().songSeconds = 2;
  ASSERT_EQ(load("pulse440.nsf"), loadDone);
  EXPECT_EQ(songLengthMilliseconds(), 2000);
  runForFrames(130);
  // One song only: the next is the first again, from its start.
  EXPECT_LT(songMilliseconds(), 500);

  // Silence is the song's, not the mixer's: a muted pulse plays on.
  musicSettings().songSeconds = 0;
  musicSettings().silenceSeconds = 3;
  setChannelMix(SoundChannel::pulse1, ChannelMix{100, true});
  ASSERT_EQ(load("pulse440.nsf"), loadDone);
  runForFrames(240);
  EXPECT_GT(songMilliseconds(), 3500);
  // Nor does a chip that plays count as silence.
  ASSERT_EQ(load("chip_fds.nsf"), loadDone);
  runForFrames(240);
  EXPECT_GT(songMilliseconds(), 3500);

  musicSettings().advance = false;
  ASSERT_EQ(load("play_rate.nsf"), loadDone);
  runForFrames(240);
  EXPECT_EQ(currentSong(), 1);
}

TEST_F(MusicPlayerTest, KeysChangeRestartAndPauseTheSong) {
  ASSERT_EQ(load("two_songs.nsf"), loadDone);
  runForFrames(10, tap(keyRight, 2));
  EXPECT_EQ(currentSong(), 2);
  runForFrames(10, tap(keyRight, 2));
  EXPECT_EQ(currentSong(), 1);  // round to the first
  runForFrames(10, tap(keyLeft, 2));
  EXPECT_EQ(currentSong(), 2);

  runForFrames(60);
  EXPECT_GT(songMilliseconds(), 900);
  runForFrames(10, tap(keyHome, 2));
  EXPECT_EQ(currentSong(), 2);
  EXPECT_LT(songMilliseconds(), 200);

  runForFrames(10, tap(keySpace, 2));
  ASSERT_TRUE(musicPaused());
  const int64_t pausedAt = songMilliseconds();
  host.clearWrittenSamples();
  runForFrames(30);
  EXPECT_EQ(songMilliseconds(), pausedAt);
  const std::vector<int16_t>& samples = host.writtenSamples();
  const auto loudest = std::max_element(samples.begin(), samples.end(), [](int16_t a, int16_t b) {
    return std::abs(a) < std::abs(b);
  });
  ASSERT_NE(loudest, samples.end());
  EXPECT_LT(std::abs(*loudest), 200);  // the pulse is held silent
  runForFrames(10, tap(keySpace, 2));
  EXPECT_FALSE(musicPaused());
  runForFrames(30);
  EXPECT_GT(songMilliseconds(), pausedAt + 400);

  // Paused, another song, a reset or a loaded state plays on from there.
  const std::vector<uint8_t> state = machineState();
  runForFrames(10, tap(keySpace, 2));
  ASSERT_TRUE(musicPaused());
  runForFrames(10, tap(keyRight, 2));
  EXPECT_FALSE(musicPaused());
  EXPECT_EQ(currentSong(), 1);
  runForFrames(10, tap(keySpace, 2));
  ASSERT_TRUE(musicPaused());
  runCommand(cmdHardReset);
  runForFrames(30);
  EXPECT_FALSE(musicPaused());
  EXPECT_GT(songMilliseconds(), 400);
  runForFrames(10, tap(keySpace, 2));
  ASSERT_TRUE(musicPaused());
  ASSERT_EQ(loadMachineState(state), 0);
  EXPECT_FALSE(musicPaused());
  EXPECT_EQ(currentSong(), 2);
}

TEST_F(MusicPlayerTest, TheKeysFollowTheFilesPlaylist) {
  // Songs 2 and 3 in turn; the first is in no list.
  ASSERT_EQ(load("nsfe_tracks.nsfe"), loadDone);
  ASSERT_EQ(currentSong(), 2);
  runForFrames(10, tap(keyRight, 2));
  EXPECT_EQ(currentSong(), 3);
  runForFrames(10, tap(keyRight, 2));
  EXPECT_EQ(currentSong(), 2);
  runForFrames(10, tap(keyLeft, 2));
  EXPECT_EQ(currentSong(), 3);
  // From a song not in the list, the keys lead into it at its ends.
  selectSong(1);
  runForFrames(10, tap(keyRight, 2));
  EXPECT_EQ(currentSong(), 2);
  selectSong(1);
  runForFrames(10, tap(keyLeft, 2));
  EXPECT_EQ(currentSong(), 3);
}

TEST_F(MusicPlayerTest, KeysPauseAndStatesWorkInTheExactModelToo) {
  ASSERT_EQ(load("two_songs.nsf"), loadDone);
  runCommand(cmdExactTiming);
  ASSERT_TRUE(exactTiming());
  runForFrames(10, tap(keyRight, 2));
  EXPECT_EQ(currentSong(), 2);
  runForFrames(30);
  const std::vector<uint8_t> state = machineState();
  const int64_t savedAt = songMilliseconds();
  runForFrames(10, tap(keySpace, 2));
  ASSERT_TRUE(musicPaused());
  const int64_t pausedAt = songMilliseconds();
  runForFrames(20);
  EXPECT_EQ(songMilliseconds(), pausedAt);
  runForFrames(10, tap(keySpace, 2));
  EXPECT_FALSE(musicPaused());
  selectSong(1);
  ASSERT_EQ(loadMachineState(state), 0);
  EXPECT_EQ(currentSong(), 2);
  EXPECT_EQ(songMilliseconds(), savedAt);
}

TEST_F(MusicPlayerTest, AStateResumesItsSongAndTime) {
  ASSERT_EQ(load("two_songs.nsf"), loadDone);
  selectSong(2);
  runForFrames(30);
  const std::vector<uint8_t> state = machineState();
  ASSERT_FALSE(state.empty());
  const int64_t savedAt = songMilliseconds();
  selectSong(1);
  runForFrames(5);
  ASSERT_EQ(loadMachineState(state), 0);
  EXPECT_EQ(currentSong(), 2);
  EXPECT_EQ(songMilliseconds(), savedAt);
}

TEST_F(MusicPlayerTest, PlayIsCalledAtItsRateUnlessNsf2SuppressesIt) {
  std::vector<uint8_t> bytes = readFileBytes(testRom("music/play_rate.nsf"));
  ASSERT_EQ(loadImageFile("rate.nsf", bytes), loadDone);
  runForFrames(30);
  EXPECT_EQ(peekMemory(MemoryArea::internalRam, 0), 60);  // 120 calls a second
  bytes[5] = 2;                                           // NSF2
  bytes[0x7C] = 0x40;                                     // without a play routine
  ASSERT_EQ(loadImageFile("quiet.nsf", bytes), loadDone);
  runForFrames(30);
  EXPECT_EQ(peekMemory(MemoryArea::internalRam, 0), 0);
  EXPECT_EQ(peekMemory(MemoryArea::internalRam, 2), 0);  // init ran, with song 1
}

TEST_F(MusicPlayerTest, OpensInTheTvSystemTheFileAsksFor) {
  struct Case {
    const char* name;
    uint8_t tvByte;
    int before, after;
  };
  const Case cases[] = {
      {"ntsc.nsf", 0, tvPal, tvNtsc},
      {"pal.nsf", musicPal, tvNtsc, tvPal},
      // Either system: the name's region mark decides, else it stays.
      {"dual (E).nsf", musicDual, tvNtsc, tvPal},
      {"dual (U).nsf", musicDual, tvPal, tvNtsc},
      {"dual.nsf", musicDual, tvPal, tvPal},
      {"dual.nsf", musicDual, tvNtsc, tvNtsc},
  };
  std::vector<uint8_t> bytes = readFileBytes(testRom("music/play_rate.nsf"));
  ASSERT_GT(bytes.size(), 0x7Au);
  for (const Case& c : cases) {
    selectMode(c.before);
    bytes[0x7A] = c.tvByte;
    ASSERT_EQ(loadImageFile(c.name, bytes), loadDone) << c.name;
    EXPECT_EQ(tvSystem(), c.after) << c.name;
    runForFrames(5);
    // Init was told the system in X.
    EXPECT_EQ(peekMemory(MemoryArea::internalRam, 3), c.after == tvPal ? 1 : 0) << c.name;
  }
}

TEST_F(MusicPlayerTest, RewindTakesTheSongBack) {
  ASSERT_EQ(load("two_songs.nsf"), loadDone);
  selectSong(2);
  runForFrames(120);
  const int64_t before = songMilliseconds();
  runForFrames(60, [this](int frame) { host.setKey(rewindKey, frame < 59); });
  EXPECT_LT(songMilliseconds(), before - 500);
  EXPECT_EQ(currentSong(), 2);
}

TEST_F(MusicPlayerTest, RefusesADamagedFileWithItsReason) {
  std::vector<uint8_t> bytes = readFileBytes(testRom("music/pulse440.nsf"));
  bytes[6] = 0;  // no songs
  EXPECT_EQ(loadImageFile("broken.nsf", bytes), loadRefused);
  EXPECT_FALSE(machineHasImage());
  EXPECT_FALSE(musicLoaded());
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0], "Could not play the music file \"broken.nsf\": The file holds no song");
  // Named .nsf, a file of another kind is refused as a music file too.
  EXPECT_EQ(loadImageFile("not.nsf", std::vector<uint8_t>(200, 1)), loadRefused);
  EXPECT_NE(boxTexts().back().find("This is not an NSF or NSFe file"), std::string::npos);
}

TEST_F(MusicPlayerTest, ACartridgeAfterTheMusicRunsAsBefore) {
  ASSERT_EQ(load("pulse440.nsf"), loadDone);
  runForFrames(5);
  ASSERT_EQ(loadImageFile("smoke.nes", readFileBytes(testRom("smoke.nes"))), loadDone);
  EXPECT_FALSE(musicLoaded());
  EXPECT_EQ(imageInfo.mapperNumber, 0);
  EXPECT_EQ(runForFrames(5), 5);
}

TEST_F(MusicPlayerTest, SaveRomAndTheBatteryKeyWriteNoFileOfIt) {
  imageInfo.sramSize = 8192;  // as a battery game before it leaves it
  const std::vector<uint8_t> bytes = readFileBytes(testRom("music/pulse440.nsf"));
  ASSERT_EQ(loadImageFile("tune.nsf", bytes), loadDone);
  runForFrames(3);
  host.answerOpenPath(folder + "/tune.nes");
  runCommand(cmdSaveRom);
  runCommand(cmdSaveBatteryRam);
  EXPECT_EQ(readFileBytes(folder + "/tune.nsf"), bytes);
  std::vector<std::string> written;  // beside the plug-in's folder
  for (auto entry = std::filesystem::recursive_directory_iterator(folder);
       entry != std::filesystem::recursive_directory_iterator(); ++entry) {
    if (entry->path().filename() == "Mappers")
      entry.disable_recursion_pending();
    else if (entry->path().filename() != "tune.nsf")
      written.push_back(entry->path().string());
  }
  EXPECT_EQ(written, std::vector<std::string>{});
  EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                            "A music file is not a cartridge image: Save Rom leaves it as it is",
                            "No wram to save"}));
}

TEST_F(MusicPlayerTest, OpensFromAZipArchive) {
  const std::string archive = folder + "/music.zip";
  ASSERT_TRUE(writeArchive(archive, ArchiveFormat::zip,
                           {{"tune.nsf", readFileBytes(testRom("music/two_songs.nsf"))}}));
  setImagePath(archive);
  ASSERT_EQ(loadImage(), loadDone);
  EXPECT_TRUE(musicLoaded());
  EXPECT_EQ(loadedMusic().songCount, 2);
  EXPECT_EQ(std::string(imagePath), archive + "#tune.nsf");
}

TEST_F(MusicPlayerTest, TheScreenShowsTheTitleInWhite) {
  ASSERT_EQ(load("pulse440.nsf"), loadDone);
  runForFrames(3);
  int white = 0;
  for (int y = 28; y < 35; ++y)
    for (int x = 8; x < 80; ++x) white += pixel(x, y) == (colourTable32[0x30] & 0xFFFFFF);
  EXPECT_GT(white, 30);
  // A cartridge's picture has no such screen over it.
  ASSERT_EQ(loadImageFile("smoke.nes", readFileBytes(testRom("smoke.nes"))), loadDone);
  runForFrames(3);
  int after = 0;
  for (int y = 28; y < 35; ++y)
    for (int x = 8; x < 80; ++x) after += pixel(x, y) == (colourTable32[0x30] & 0xFFFFFF);
  EXPECT_NE(after, white);
}

TEST_F(MusicPlayerTest, AChipsMeterShowsItsWaveEveryFrame) {
  // The MMC5's square wave: its output is 0 half the time, but its meter, the
  // last of six, stands at the same height in every picture.
  ASSERT_EQ(load("chip_mmc5.nsf"), loadDone);
  runForFrames(10);
  const uint32_t lit = colourTable32[0x28] & 0xFFFFFF;
  constexpr int meterColumn = 178, meterTop = 108, meterBottom = 172;
  std::vector<int> heights;
  for (int frame = 0; frame < 12; ++frame) {
    runForFrames(1);
    int height = 0;
    for (int y = meterTop; y < meterBottom; ++y) height += pixel(meterColumn, y) == lit;
    heights.push_back(height);
  }
  EXPECT_GT(heights[0], 0);
  EXPECT_EQ(std::count(heights.begin(), heights.end(), heights[0]), 12);
}

}  // namespace
