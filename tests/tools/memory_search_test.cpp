// The Memory Search window driven through its controls while a test program
// changes the memory between the steps (tests/roms/memory_steps.s: $00 counts
// frames up, $01 down, $02 falls from 4 to 0, $03 climbs from $7E, $04 is $FF,
// $05 is 3, $0200-$0263 hold $55, and one byte in each 2 KB quarter of the
// work RAM counts frames up; every other byte stays 0).
#include "tools/memory_search.h"

#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"
#include "tools/companion_link.h"

namespace {

// Drives the search dialog step by step while a test program changes memory in a known way. A Step
// runs some frames, types a value and clicks a button; the fixture then reads the match count and
// the result list from the controls. The table of SearchCase entries covers the buttons and check
// boxes, and single tests cover candidates kept across steps, double clicks on a result and the
// window's controls. Results depend on the exact number of frames run since the image was loaded.
constexpr WindowHandle suite = 0x4242;

struct Step {
  int framesBefore;  // frames the game runs before the step
  // Typed before each click, so an empty text also removes the number of the step before. Find
  // with an empty text makes every byte of the checked memories a candidate, while a sieve with
  // one leaves the candidates as they are.
  const char* value;
  int button;
};

// The defaults here belong to the tests; the window itself starts with all four boxes unchecked.
struct Boxes {
  bool ram = true, wram = false, signedValues = false, hex = false;
};

struct SearchCase {
  const char* name;
  Boxes boxes;
  std::vector<Step> steps;
  // Counts all candidates, also those the list has no room for. Work RAM has 8192 bytes and four
  // of them count frames, so two Same steps leave 8188.
  int matches;
  // Holds at most nine lines, each with a bus address and the byte's current value. Both are in
  // hexadecimal even when the hex box is off.
  std::vector<std::string> lines;
};

// Lets the test library print a case by its name.
std::ostream& operator<<(std::ostream& out, const SearchCase& c) { return out << c.name; }

class MemorySearchTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("memory_steps.nes", readFileBytes(testRom("memory_steps.nes"))), 0);
    // The dialog is found by number without running its menu command, so the steps work on its
    // controls without opening it first.
    window = host.dialogByNumber(127);
    ASSERT_NE(window, nullptr);
  }

  // Sets all four boxes, so nothing depends on how they stood before.
  void check(const Boxes& boxes) {
    window->setChecked(searchRamCheck, boxes.ram);
    window->setChecked(searchWorkRamCheck, boxes.wram);
    window->setChecked(searchSignedCheck, boxes.signedValues);
    window->setChecked(searchHexCheck, boxes.hex);
  }
  void step(const Step& s) {
    // With 0 frames the step searches memory exactly as the previous step left it.
    if (s.framesBefore > 0) {
      ASSERT_EQ(runForFrames(s.framesBefore), s.framesBefore);
    }
    window->typeText(searchValueEdit, s.value);
    window->click(s.button);
  }
  std::vector<std::string> lines() const { return window->control(searchResultList).items; }
  std::string matches() const { return window->text(searchMatchesText); }
  void doubleClickLine(int line) {
    // The event names the control but not the line, so the line has to be selected before the
    // event is delivered.
    window->select(searchResultList, line);
    DialogEvent event{DialogEventKind::command};
    event.control = searchResultList;
    event.notification = Notification::doubleClick;
    window->deliver(event);
  }

  HeadlessDialog* window = nullptr;
};

class MemorySearchCase : public MemorySearchTest,
                         public ::testing::WithParamInterface<SearchCase> {};

TEST_P(MemorySearchCase, NarrowsTheCandidates) {
  const SearchCase& c = GetParam();
  check(c.boxes);
  // Each step narrows what the one before it left, so the order matters; the results are checked
  // once, after the last step.
  for (const Step& s : c.steps) step(s);
  EXPECT_EQ(matches(), "Matches Found " + std::to_string(c.matches));
  EXPECT_EQ(lines(), c.lines);
}

constexpr int find = searchFindButton, findLess = searchFindLessButton,
              findGreater = searchFindGreaterButton, sieve = searchSieveButton,
              sieveLess = searchSieveLessButton, sieveGreater = searchSieveGreaterButton,
              same = searchSameButton, different = searchDifferentButton,
              increase = searchIncreaseButton, decreased = searchDecreasedButton;

// The values stand in the order RAM, work RAM, signed, hex, and those left out keep the defaults
// of Boxes.
const Boxes ram{}, wram{false, true}, both{true, true}, signedRam{true, false, true},
    hexRam{true, false, false, true}, signedHexRam{true, false, true, true};

// After one frame $00 to $03 hold 01, FF, 03 and 7F, after two 02, FE, 02 and 80. So Find 3
// matches $02 and $05, and Sieve 2 a frame later keeps $02. 257 is cut to 1 and matches $00.
// Signed, 80 is -128 and below -1, while FF is -1 and is not. Increase compares unsigned even with
// the signed box on, so 7F to 80 counts as growth. In the three-step case $02 drops out because it
// has reached 0 and cannot fall again.
INSTANTIATE_TEST_SUITE_P(
    Steps, MemorySearchCase,
    ::testing::Values(
        SearchCase{"FindThenSieveAfterTheValueDropped",
                   ram,
                   {{1, "3", find}, {1, "2", sieve}},
                   1,
                   {"0002\t 02"}},
        SearchCase{"FindAloneKeepsEveryByteOfTheValue",
                   ram,
                   {{1, "3", find}},
                   2,
                   {"0002\t 03", "0005\t 03"}},
        SearchCase{"HexTextIsReadAsHex", hexRam, {{31, "1F", find}}, 1, {"0000\t 1F"}},
        SearchCase{"SameTextInDecimalStopsAtTheLetter", ram, {{31, "1F", find}}, 0, {}},
        SearchCase{"MinusOneMeansFF", ram, {{1, "-1", find}}, 2, {"0001\t FF", "0004\t FF"}},
        SearchCase{"ValuesAreCutToEightBits", ram, {{1, "257", find}}, 1, {"0000\t 01"}},
        SearchCase{"FindLessThanZeroFindsNothingUnsigned", ram, {{2, "0", findLess}}, 0, {}},
        SearchCase{"FindLessThanZeroSignedFindsTheHighBytes",
                   signedRam,
                   {{2, "0", findLess}},
                   3,
                   {"0001\t FE", "0003\t 80", "0004\t FF"}},
        SearchCase{"FindGreaterUnsigned",
                   ram,
                   {{2, "100", findGreater}},
                   3,
                   {"0001\t FE", "0003\t 80", "0004\t FF"}},
        SearchCase{"FindGreaterSignedLeavesNegativeBytesOut",
                   signedRam,
                   {{2, "80", findGreater}},
                   100,
                   {"0200\t 55", "0201\t 55", "0202\t 55", "0203\t 55", "0204\t 55", "0205\t 55",
                    "0206\t 55", "0207\t 55", "0208\t 55"}},
        SearchCase{"SieveLessSigned",
                   signedRam,
                   {{1, "", find}, {1, "-1", sieveLess}},
                   2,
                   {"0001\t FE", "0003\t 80"}},
        SearchCase{"SieveWithoutANumberKeepsTheCandidates",
                   ram,
                   {{2, "2", find}, {1, "", sieveGreater}},
                   2,
                   {"0000\t 03", "0002\t 01"}},
        SearchCase{
            "SieveGreaterHex", hexRam, {{1, "", find}, {1, "FE", sieveGreater}}, 1, {"0004\t FF"}},
        SearchCase{"IncreaseIgnoresSigned",
                   signedRam,
                   {{1, "", find}, {1, "", increase}},
                   2,
                   {"0000\t 02", "0003\t 80"}},
        SearchCase{"DecreasedIgnoresTheValue",
                   signedHexRam,
                   {{1, "", find}, {1, "7F", decreased}},
                   2,
                   {"0001\t FE", "0002\t 02"}},
        SearchCase{"DecreasedKeepsOnlyBytesThatFellInEveryStep",
                   ram,
                   {{1, "", find}, {3, "", decreased}, {1, "", decreased}},
                   1,
                   {"0001\t FB"}},
        SearchCase{"HundredCandidatesListNineLines",
                   hexRam,
                   {{1, "55", find}},
                   100,
                   {"0200\t 55", "0201\t 55", "0202\t 55", "0203\t 55", "0204\t 55", "0205\t 55",
                    "0206\t 55", "0207\t 55", "0208\t 55"}},
        SearchCase{"TwoSameStepsOnWorkRamKeepTheUnchangedBytes",
                   wram,
                   {{1, "", find}, {1, "", same}, {1, "", same}},
                   8188,
                   {"6001\t 00", "6002\t 00", "6003\t 00", "6004\t 00", "6005\t 00", "6006\t 00",
                    "6007\t 00", "6008\t 00", "6009\t 00"}},
        SearchCase{"DifferentFindsTheChangingByteOfEachWorkRamQuarter",
                   wram,
                   {{1, "", find}, {1, "", different}},
                   4,
                   {"6000\t 02", "6800\t 02", "7000\t 02", "7800\t 02"}},
        SearchCase{"CountGoesOnFromRamToWorkRam",
                   both,
                   {{2, "2", find}},
                   6,
                   {"0000\t 02", "0002\t 02", "6000\t 02", "6800\t 02", "7000\t 02", "7800\t 02"}},
        SearchCase{"SieveBeforeAnyFindFindsNothing", ram, {{1, "0", sieve}}, 0, {}},
        SearchCase{
            "NeitherMemoryCheckedFindsNothing", Boxes{false, false}, {{1, "0", find}}, 0, {}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(MemorySearchTest, AnUncheckedMemoryKeepsItsCandidatesAndSnapshot) {
  check(both);
  step({1, "1", find});
  // One match is $00 in RAM, the other four are the frame counters in the work RAM quarters, all
  // at 1 after one frame.
  EXPECT_EQ(matches(), "Matches Found 5");
  window->setChecked(searchWorkRamCheck, false);
  step({1, "", same});  // $00 moved on: no RAM candidate is left
  EXPECT_EQ(matches(), "Matches Found 0");
  window->setChecked(searchWorkRamCheck, true);
  // No frame runs here. The counters are at 2 and their snapshot from the Find holds 1, so all
  // four differ; had the Same step renewed that snapshot, none would.
  step({0, "", different});  // the work RAM against its snapshot from the Find
  EXPECT_EQ(matches(), "Matches Found 4");
}

TEST_F(MemorySearchTest, DoubleClickShowsTheByteInTheSuite) {
  suiteWindow = suite;
  // The handle is made up, so the host has to be told that such a window exists.
  host.liveWindows.push_back(suite);
  check(both);
  step({2, "2", find});
  doubleClickLine(1);  // 0002
  doubleClickLine(4);  // 7000
  // Stops the test before the entries are indexed if a message is missing.
  ASSERT_EQ(host.sentMessages.size(), 2u);
  EXPECT_EQ(host.sentMessages[0].window, suite);
  EXPECT_EQ(host.sentMessages[0].message, 23344u);
  EXPECT_EQ(host.sentMessages[0].wParam, 0x91u);
  EXPECT_EQ(host.sentMessages[0].lParam, 0x0002);
  EXPECT_EQ(host.sentMessages[1].wParam, 0x191u);
  // Work RAM goes out as an offset from $6000, so 7000 becomes 0x1000, and wParam is 0x100 higher
  // than for RAM.
  EXPECT_EQ(host.sentMessages[1].lParam, 0x1000);
}

// suiteWindow is not set here, so a double click must neither send a message, nor start a program,
// nor show a box.
TEST_F(MemorySearchTest, DoubleClickWithoutAKnownSuiteDoesNothing) {
  check(ram);
  step({2, "2", find});
  doubleClickLine(0);
  EXPECT_TRUE(host.sentMessages.empty());
  EXPECT_TRUE(host.startedPrograms.empty());
  EXPECT_TRUE(host.boxes().empty());
}

TEST_F(MemorySearchTest, WindowHasEveryControlAndHidesWhenClosed) {
  for (int id : {1034, 1035, 1016, 1054, 1041, 1039, 1050, 1051, 1040, 1052, 1053, 1037, 1038, 1044,
                 1043, 1036, 1049})
    EXPECT_TRUE(window->controlVisible(id)) << id;
  for (int id : {1045, 1047, 1046, 1048, 1042}) {
    // Checked apart from visibility, so that a control missing from the dialog is not taken for a
    // hidden one.
    EXPECT_TRUE(window->hasControl(id)) << id;
    EXPECT_FALSE(window->controlVisible(id)) << id;
  }
  for (int id : {1034, 1035, 1016, 1054}) EXPECT_FALSE(window->checked(id)) << id;
  EXPECT_EQ(window->caption(), "Memory Search");
  // Before the first search the label carries no number.
  EXPECT_EQ(window->text(1049), "Matches Found");
  runCommand(cmdMemorySearch);
  EXPECT_TRUE(window->isVisible());
  window->close();
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
