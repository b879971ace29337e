// The Sound window: a level and a mute per channel, the master volume and the
// music player's song endings, applied as they are changed and kept in
// orvandine.ini; at its defaults nothing of it is written.
#include "app/sound_mixer_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/desktop_settings.h"
#include "app/main_window.h"
#include "apu/apu_channels.h"
#include "apu/sound_mixer.h"
#include "nsf/music_player.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace soundMixerDialog;

// Checks that edits in the Sound dialog reach the channel mix, the music settings and the APU's
// synth units without an OK step, that they change the samples the host receives, and that a
// changed mix survives being stored and loaded again. The dialog tests open the window by its menu
// command and compare its controls with program state; the last test works on the settings
// functions alone. Channel numbers are kept as int because the control helpers are called with
// them.
constexpr int pulse1 = static_cast<int>(SoundChannel::pulse1);
constexpr int triangle = static_cast<int>(SoundChannel::triangle);
constexpr int fds = static_cast<int>(SoundChannel::fds);

class SoundMixerDialogTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
  }
  HeadlessDialog& open() {
    runCommand(cmdSoundMixer);
    host.pumpPending();
    return *host.dialogByNumber(150);
  }
  // The loudest sample of `frames` frames of the apu_square440 image (pulse 1 alone).
  int loudestOf(int frames) {
    host.clearWrittenSamples();
    runForFrames(frames);
    const std::vector<int16_t>& s = host.writtenSamples();
    int loudest = 0;
    // Only the second half counts, so the passage from the earlier level to the new one stays out:
    // of 30 frames, roughly the last 15 are measured.
    for (size_t i = s.size() / 2; i < s.size(); ++i)
      loudest = std::max(loudest, std::abs(int(s[i])));
    return loudest;
  }
};

TEST_F(SoundMixerDialogTest, ShowsTheMixAndAppliesEachChangeAtOnce) {
  HeadlessDialog& window = open();
  EXPECT_EQ(window.caption(), "Sound");
  EXPECT_EQ(window.text(levelEdit(triangle)), "100");
  EXPECT_FALSE(window.checked(muteBox(triangle)));
  EXPECT_EQ(window.text(masterEdit), "100");
  EXPECT_TRUE(window.checked(advanceBox));
  EXPECT_TRUE(window.checked(silenceBox));

  window.click(muteBox(triangle));
  EXPECT_TRUE(channelMix(SoundChannel::triangle).muted);
  EXPECT_EQ(apuState.triangle.synth.unit, 0);
  window.typeText(levelEdit(pulse1), "50");
  EXPECT_EQ(channelMix(SoundChannel::pulse1).level, 50);
  EXPECT_EQ(apuState.pulseSynth.unit, 246);  // half of 0.00752 in 1/65536
  // Pulse 2 has a unit of its own and keeps the full 0.00752 x 65536 = 492.8, rounded to 493.
  EXPECT_EQ(apuState.pulse2Synth.unit, 493);
  // A level that is no number (yet) changes nothing.
  window.typeText(levelEdit(pulse1), "5x");
  EXPECT_EQ(channelMix(SoundChannel::pulse1).level, 50);
  window.click(silenceBox);
  window.typeText(songSecondsEdit, "90");
  // A cleared silence box is stored as 0 seconds; the default is 3.
  EXPECT_EQ(musicSettings().silenceSeconds, 0);
  EXPECT_EQ(musicSettings().songSeconds, 90);

  window.click(defaultsButton);
  EXPECT_EQ(channelMix(SoundChannel::pulse1), ChannelMix{});
  EXPECT_EQ(apuState.pulseSynth.unit, 493);
  EXPECT_EQ(window.text(levelEdit(pulse1)), "100");
  EXPECT_FALSE(window.checked(muteBox(triangle)));
  EXPECT_EQ(musicSettings().silenceSeconds, 3);
  window.click(closeButton);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(SoundMixerDialogTest, LevelsScaleWhatIsHeard) {
  ASSERT_EQ(loadImageFile("square.nes", readFileBytes(testRom("apu_square440.nes"))), 0);
  const int full = loudestOf(30);
  // A loud reference keeps the later limits apart: above 3000, a quarter less the tolerance is
  // still about 600 or more, far from the muted limit of 50.
  ASSERT_GT(full, 3000);
  HeadlessDialog& window = open();
  window.typeText(levelEdit(pulse1), "25");
  EXPECT_NEAR(loudestOf(30), full / 4, full / 20);
  window.click(muteBox(pulse1));
  EXPECT_LT(loudestOf(30), 50);
}

TEST_F(SoundMixerDialogTest, TheMixIsKeptInTheSettingsOnlyWhenChanged) {
  keepDesktopSettings();
  for (const char* key : {"Sound/pulse1Level", "Sound/triangleMute", "Music/SongSeconds"})
    EXPECT_EQ(host.setting(key), "") << key;

  // Each of these two calls departs from the defaults in one member only: the mute here, the level
  // for fds.
  setChannelMix(SoundChannel::triangle, ChannelMix{100, true});
  setChannelMix(SoundChannel::fds, ChannelMix{70, false});
  musicSettings().songSeconds = 120;
  keepDesktopSettings();
  EXPECT_EQ(host.setting("Sound/triangleMute"), "true");
  EXPECT_EQ(host.setting("Sound/fdsLevel"), "70");
  EXPECT_EQ(host.setting("Music/SongSeconds"), "120");

  // Memory goes back to the defaults first, so the changed values expected below can only come
  // from the stored settings.
  resetSoundMixer();
  musicSettings() = MusicSettings{};
  host.setSetting("Sound/pulse2Level", "250");  // nonsense keeps the default
  loadDesktopSettings();
  EXPECT_TRUE(channelMix(SoundChannel::triangle).muted);
  EXPECT_EQ(channelMix(static_cast<SoundChannel>(fds)).level, 70);
  EXPECT_EQ(channelMix(SoundChannel::pulse2).level, 100);
  EXPECT_EQ(musicSettings().songSeconds, 120);
}

}  // namespace
