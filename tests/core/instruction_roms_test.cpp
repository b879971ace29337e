// The instruction test programs of ../shared/roms/accuracy on the classic
// machine: the documented and undocumented instructions' results, checked by
// the programs themselves, which report through work RAM.
#include <string>

#include "tests/support/result_rom.h"

namespace {

struct InstructionRom {
  const char* image;  // under ../shared/roms/accuracy
  // The limit passed to runUntilVerdict; a program that has not reported by then fails the test.
  int maxFrames;
};

const InstructionRom instructionRoms[] = {
    {"instr_test-v5/rom_singles/03-immediate.nes", 600},
    {"instr_test-v5/rom_singles/04-zero_page.nes", 600},
    {"instr_test-v5/rom_singles/05-zp_xy.nes", 900},
    {"instr_test-v5/rom_singles/06-absolute.nes", 600},
    {"instr_test-v5/rom_singles/07-abs_xy.nes", 1500},
    {"instr_test-v5/rom_singles/08-ind_x.nes", 600},
    {"instr_test-v5/rom_singles/09-ind_y.nes", 600},
    {"instr_test-v5/all_instrs.nes", 3000},
};

class InstructionRoms : public ResultRomTest,
                        public ::testing::WithParamInterface<InstructionRom> {};

TEST_P(InstructionRoms, Pass) {
  const std::string path = sharedRom(std::string("accuracy/") + GetParam().image);
  if (path.empty()) GTEST_SKIP() << "../shared/roms/accuracy is absent";
  const RomVerdict verdict = runUntilVerdict(path, GetParam().maxFrames);
  // Checked before the code, with an assertion that ends the test, because a code means nothing
  // without a report.
  ASSERT_TRUE(verdict.reported) << "no result after " << GetParam().maxFrames
                                << " frames: " << verdict.text;
  EXPECT_EQ(verdict.code, 0) << verdict.text;
}

INSTANTIATE_TEST_SUITE_P(Classic, InstructionRoms, ::testing::ValuesIn(instructionRoms),
                         [](const auto& info) {
                           // Test names may hold letters, digits and underscores, so the path is
                           // cut down to one: "instr_test-v5/rom_singles/03-immediate.nes" gives
                           // "03-immediate.nes", then "03-immediate", then "03_immediate". File
                           // names in the table must stay distinct, since the directory is lost.
                           std::string name = info.param.image;
                           name = name.substr(name.rfind('/') + 1);
                           // Takes off ".nes" by length; a file name under four characters would
                           // wrap the position and make erase throw.
                           name.erase(name.size() - 4);
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
