// The machine tells its front end what the program shows of it (the settings
// behind the menu's marks, the frame rate) and touches no menu or title itself.
#include "core/front_end.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/tv_system.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "ppu/video_options.h"
#include "state/save_slot.h"
#include "tests/support/machine_fixture.h"

namespace {

// Checks the reports by recording them: the front end installed here appends each setting and
// frame rate to a vector, so a comparison covers order and repeats as well as values. It goes in
// after start-up, so the vectors hold only what the test's own calls cause.
struct RecordingFrontEnd : FrontEnd {
  BoxResult showBox(const std::string&, BoxKind) override { return BoxResult::ok; }
  void pumpMessages() override {}
  void settingChanged(ShownSetting setting) override { settings.push_back(setting); }
  void frameRateMeasured(int framesPerSecond, bool badOpcode) override {
    rates.emplace_back(framesPerSecond, badOpcode);
  }
  std::vector<ShownSetting> settings;
  std::vector<std::pair<int, bool>> rates;
};

class FrontEndTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    installFrontEnd(&recorder);
  }
  void TearDown() override {
    // The recorder is a member of this fixture, so its pointer is withdrawn before the base
    // tear-down and before the recorder is destroyed.
    installFrontEnd(nullptr);
    MachineTest::TearDown();
  }
  RecordingFrontEnd recorder;
};

TEST_F(FrontEndTest, SettingsAreToldAndNoMarkIsSetByTheMachine) {
  // One item for each call below, such as cmdSlot0 + 4 for slot 4; all must start unchecked for
  // the later check to mean anything.
  const std::vector<int> items = {cmdSlot0 + 4, cmdPal, cmdVideoSize3, cmdPadTwoModeOne + 2};
  for (int item : items) EXPECT_FALSE(host.menuChecked(item));
  selectSaveSlot(4);
  switchMode(tvPal);
  selectWindowScale(3);
  setPadMode(1, 2);
  EXPECT_EQ(recorder.settings,
            (std::vector<ShownSetting>{ShownSetting::saveSlot, ShownSetting::tvSystem,
                                       ShownSetting::videoScale, ShownSetting::padModes}));
  for (int item : items) EXPECT_FALSE(host.menuChecked(item)) << item;
  EXPECT_EQ(saveSlot, 4);
  EXPECT_EQ(windowScale, 3);
  EXPECT_EQ(padMode[1], 2);
}

TEST_F(FrontEndTest, TheFrameRateIsToldOnceASecondWithTheBadOpcodeForNtscOnly) {
  const std::string titleBefore = host.title();
  machine.badOpcodeAddress = 0x8000;
  // A second of the clock has passed since the count began.
  framePacing.secondStart = host.tickMs() - 1000;
  // The pacing call counts its own frame too: 59 is reported as 60, and 49 below as 50.
  framePacing.framesThisSecond = 59;
  paceFrameNtsc();
  framePacing.secondStart = host.tickMs() - 1000;
  framePacing.framesThisSecond = 49;
  paceFramePal();
  // badOpcodeAddress stays set for both calls, so the false comes from the PAL path.
  EXPECT_EQ(recorder.rates, (std::vector<std::pair<int, bool>>{{60, true}, {50, false}}));
  EXPECT_EQ(host.title(), titleBefore);
}

}  // namespace
