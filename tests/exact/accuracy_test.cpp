// The public accuracy suites of ../shared/roms/accuracy, each image run in
// the exact machine until it reports, against the verdict it should give.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/exact/accuracy_run.h"
#include "tests/exact/exact_fixture.h"

namespace {

// Runs a table of test images, one parameterised test per row, and holds each run's verdict to
// what the row expects. A row gives a path and the settings of the run; the fixture sets up the
// machine, and the test finds the image, hands both to runAccuracyImage and checks the Verdict
// that comes back. A row with a known failure is turned round: it is skipped while it fails and
// reported as a failure once it passes. The path also gives the test its name, so it has to stay
// unique after caseName has rewritten it.
struct AccuracyCase {
  const char* image;  // under accuracy/
  // Filled by position: report, frame limit, expected text, button presses; what a row leaves out
  // keeps its default. Memory and screen reports stop at their verdict, but a printed one runs all
  // its frames: {Report::printed, 120, "159A7A8F|5E3DF9C4"} runs 120 and passes if the screen then
  // shows either number.
  AccuracyRun run;
  // Why the image does not pass yet; null when it must pass.
  const char* knownFailure = nullptr;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of AccuracyCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const AccuracyCase& c, std::ostream* out) { *out << c.image; }

// clang-format off
const AccuracyCase accuracyCases[] = {
    {"apu_reset/4015_cleared.nes", {Report::memory, 200}},
    {"apu_reset/4017_timing.nes", {Report::memory, 200}},
    {"apu_reset/4017_written.nes", {Report::memory, 200}},
    {"apu_reset/irq_flag_cleared.nes", {Report::memory, 200}},
    {"apu_reset/len_ctrs_enabled.nes", {Report::memory, 200}},
    {"apu_reset/works_immediately.nes", {Report::memory, 200}},
    {"apu_test/apu_test.nes", {Report::memory, 600}},
    {"apu_test/rom_singles/1-len_ctr.nes", {Report::memory, 200}},
    {"apu_test/rom_singles/2-len_table.nes", {Report::memory, 200}},
    {"apu_test/rom_singles/3-irq_flag.nes", {Report::memory, 200}},
    {"apu_test/rom_singles/4-jitter.nes", {Report::memory, 200}},
    {"apu_test/rom_singles/5-len_timing.nes", {Report::memory, 300}},
    {"apu_test/rom_singles/6-irq_flag_timing.nes", {Report::memory, 200}},
    {"apu_test/rom_singles/7-dmc_basics.nes", {Report::memory, 200}},
    {"apu_test/rom_singles/8-dmc_rates.nes", {Report::memory, 200}},
    {"branch_timing_tests/1.Branch_Basics.nes", {Report::screen, 300}},
    {"branch_timing_tests/2.Backward_Branch.nes", {Report::screen, 300}},
    {"branch_timing_tests/3.Forward_Branch.nes", {Report::screen, 300}},
    {"cpu_dummy_reads/cpu_dummy_reads.nes", {Report::screen, 600}},
    {"cpu_dummy_writes/cpu_dummy_writes_oam.nes", {Report::memory, 600}},
    {"cpu_dummy_writes/cpu_dummy_writes_ppumem.nes", {Report::memory, 600}},
    {"cpu_exec_space/test_cpu_exec_space_apu.nes", {Report::memory, 600}},
    {"cpu_exec_space/test_cpu_exec_space_ppuio.nes", {Report::memory, 300}},
    {"cpu_interrupts_v2/cpu_interrupts.nes", {Report::memory, 1200}},
    {"cpu_interrupts_v2/rom_singles/1-cli_latency.nes", {Report::memory, 200}},
    {"cpu_interrupts_v2/rom_singles/2-nmi_and_brk.nes", {Report::memory, 300}},
    {"cpu_interrupts_v2/rom_singles/3-nmi_and_irq.nes", {Report::memory, 300}},
    {"cpu_interrupts_v2/rom_singles/4-irq_and_dma.nes", {Report::memory, 300}},
    {"cpu_interrupts_v2/rom_singles/5-branch_delays_irq.nes", {Report::memory, 600}},
    {"cpu_reset/ram_after_reset.nes", {Report::memory, 400}},
    {"cpu_reset/registers.nes", {Report::memory, 400}},
    {"cpu_timing_test6/cpu_timing_test.nes", {Report::screen, 1200}},
    {"dmc_dma_during_read4/dma_2007_read.nes", {Report::printed, 120, "159A7A8F|5E3DF9C4"}},
    // Checks its own output against the console's checksum; the note in its
    // source gives other bytes.
    {"dmc_dma_during_read4/dma_2007_write.nes", {Report::screen, 120}},
    {"dmc_dma_during_read4/dma_4016_read.nes", {Report::printed, 120, "08 08 07 08 08"}},
    {"dmc_dma_during_read4/double_2007_read.nes",
     {Report::printed, 120, "85CFD627|F018C287|440EF923|E52F41A5"}},
    {"dmc_dma_during_read4/read_write_2007.nes", {Report::printed, 120, "33 11 22 33 09 55 66 77"}},
    {"instr_misc/instr_misc.nes", {Report::memory, 600}},
    {"instr_misc/rom_singles/01-abs_x_wrap.nes", {Report::memory, 200}},
    {"instr_misc/rom_singles/02-branch_wrap.nes", {Report::memory, 200}},
    {"instr_misc/rom_singles/03-dummy_reads.nes", {Report::memory, 200}},
    {"instr_misc/rom_singles/04-dummy_reads_apu.nes", {Report::memory, 400}},
    {"instr_test-v5/all_instrs.nes", {Report::memory, 3000}},
    {"instr_test-v5/official_only.nes", {Report::memory, 2500}},
    {"instr_test-v5/rom_singles/01-basics.nes", {Report::memory, 200}},
    {"instr_test-v5/rom_singles/02-implied.nes", {Report::memory, 300}},
    {"instr_test-v5/rom_singles/03-immediate.nes", {Report::memory, 300}},
    {"instr_test-v5/rom_singles/04-zero_page.nes", {Report::memory, 300}},
    {"instr_test-v5/rom_singles/05-zp_xy.nes", {Report::memory, 600}},
    {"instr_test-v5/rom_singles/06-absolute.nes", {Report::memory, 300}},
    {"instr_test-v5/rom_singles/07-abs_xy.nes", {Report::memory, 800}},
    {"instr_test-v5/rom_singles/08-ind_x.nes", {Report::memory, 400}},
    {"instr_test-v5/rom_singles/09-ind_y.nes", {Report::memory, 400}},
    {"instr_test-v5/rom_singles/10-branches.nes", {Report::memory, 200}},
    {"instr_test-v5/rom_singles/11-stack.nes", {Report::memory, 400}},
    {"instr_test-v5/rom_singles/12-jmp_jsr.nes", {Report::memory, 200}},
    {"instr_test-v5/rom_singles/13-rts.nes", {Report::memory, 200}},
    {"instr_test-v5/rom_singles/14-rti.nes", {Report::memory, 200}},
    {"instr_test-v5/rom_singles/15-brk.nes", {Report::memory, 200}},
    {"instr_test-v5/rom_singles/16-special.nes", {Report::memory, 200}},
    {"instr_timing/instr_timing.nes", {Report::memory, 1800}},
    {"instr_timing/rom_singles/1-instr_timing.nes", {Report::memory, 1500}},
    {"instr_timing/rom_singles/2-branch_timing.nes", {Report::memory, 400}},
    {"mmc3_test_2/rom_singles/1-clocking.nes", {Report::memory, 300}},
    {"mmc3_test_2/rom_singles/2-details.nes", {Report::memory, 300}},
    {"mmc3_test_2/rom_singles/3-A12_clocking.nes", {Report::memory, 300}},
    {"mmc3_test_2/rom_singles/4-scanline_timing.nes", {Report::memory, 1200}},
    {"mmc3_test_2/rom_singles/5-MMC3.nes", {Report::memory, 300}},
    {"mmc3_test_2/rom_singles/6-MMC3_alt.nes", {Report::memory, 300},
     "tests the older MMC3A, whose counter reloaded to 0 sets no IRQ; its header is that of "
     "5-MMC3, which wants the MMC3B, so the board cannot know which chip it is"},
    {"oam_read/oam_read.nes", {Report::memory, 300}},
    {"oam_stress/oam_stress.nes", {Report::memory, 3000}},
    {"ppu_open_bus/ppu_open_bus.nes", {Report::memory, 300}},
    {"ppu_read_buffer/test_ppu_read_buffer.nes", {Report::memory, 3000}},
    {"ppu_vbl_nmi/ppu_vbl_nmi.nes", {Report::memory, 1800}},
    {"ppu_vbl_nmi/rom_singles/01-vbl_basics.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/02-vbl_set_time.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/03-vbl_clear_time.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/04-nmi_control.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/05-nmi_timing.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/06-suppression.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/07-nmi_on_timing.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/08-nmi_off_timing.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/09-even_odd_frames.nes", {Report::memory, 400}},
    {"ppu_vbl_nmi/rom_singles/10-even_odd_timing.nes", {Report::memory, 400}},
    {"read_joy3/count_errors.nes", {Report::printed, 600, "Conflicts: "}},
    {"read_joy3/count_errors_fast.nes", {Report::printed, 600, "Errors: "}},
    {"read_joy3/test_buttons.nes", {Report::screen, 600, nullptr, true}},
    {"read_joy3/thorough_test.nes", {Report::screen, 600}},
    {"sprdma_and_dmc_dma/sprdma_and_dmc_dma.nes", {Report::memory, 400}},
    {"sprdma_and_dmc_dma/sprdma_and_dmc_dma_512.nes", {Report::memory, 400}},
    {"sprite_hit_tests_2005.10.05/01.basics.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/02.alignment.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/03.corners.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/04.flip.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/05.left_clip.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/06.right_edge.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/07.screen_bottom.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/08.double_height.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/09.timing_basics.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/10.timing_order.nes", {Report::screen, 300}},
    {"sprite_hit_tests_2005.10.05/11.edge_timing.nes", {Report::screen, 300}},
    {"sprite_overflow_tests/1.Basics.nes", {Report::screen, 300}},
    {"sprite_overflow_tests/2.Details.nes", {Report::screen, 300}},
    {"sprite_overflow_tests/3.Timing.nes", {Report::screen, 300}},
    {"sprite_overflow_tests/4.Obscure.nes", {Report::screen, 300}},
    {"sprite_overflow_tests/5.Emulator.nes", {Report::screen, 300}},
};
// clang-format on

class AccuracyTest : public ExactMachineTest, public ::testing::WithParamInterface<AccuracyCase> {
 protected:
  void SetUp() override {
    // This override hides the base's SetUp, so it has to be called by hand. It goes first so that
    // nothing in it can replace the answer given below.
    ExactMachineTest::SetUp();
    // Some images have headers the loader asks about.
    host.setDefaultAnswer(BoxResult::yes);
  }
};

TEST_P(AccuracyTest, GivesItsVerdict) {
  const AccuracyCase& c = GetParam();
  const std::string path = sharedRom(std::string("accuracy/") + c.image);
  if (path.empty()) GTEST_SKIP() << "../shared/roms/accuracy is absent";
  // An image that does not load comes back as a default Verdict: not finished, code -1, 0 frames.
  // An ordinary row then says "gave no verdict in 0 frames" and nothing about loading.
  const Verdict verdict = runAccuracyImage(path, c.run);
  // Only passed is looked at, so a run that reaches its frame limit counts as still failing, just
  // like one that reports an error.
  if (c.knownFailure) {
    EXPECT_FALSE(verdict.passed) << c.image << " passes now: take it off the known failures";
    // GTEST_SKIP returns from the test, so the checks below are for the other rows. A failure
    // recorded just before it still counts: GoogleTest then reports the test as failed, not
    // skipped.
    GTEST_SKIP() << c.knownFailure;
  }
  // Not fatal, so a run out of frames also shows the next message, with code -1. For a memory
  // report the text is what the image had written so far; for a screen report it is empty in that
  // case. A printed report that loaded is finished by definition and cannot fail here.
  EXPECT_TRUE(verdict.finished) << c.image << " gave no verdict in " << verdict.frames
                                << " frames: " << verdict.text;
  // The code is the image's own status byte for a memory report and 0 or 1 for a screen report. A
  // printed report leaves it at -1, so its mismatch has to be read from the text.
  EXPECT_TRUE(verdict.passed) << c.image << " reported " << verdict.code << ": " << verdict.text;
}

// GoogleTest accepts only letters, digits and underscores in these names and refuses duplicates.
// "apu_test/rom_singles/1-len_ctr.nes" becomes apu_test_rom_singles_1_len_ctr; two paths that
// differ only in punctuation would clash.
std::string caseName(const ::testing::TestParamInfo<AccuracyCase>& info) {
  std::string name;
  for (const char* c = info.param.image; *c; ++c) {
    // Compares the whole rest of the path, so only a final .nes ends the loop; the dots in
    // sprite_hit_tests_2005.10.05 do not match and turn into underscores.
    if (std::string(c) == ".nes") break;
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
}

// The full name for oam_read/oam_read.nes is
// Images/AccuracyTest.GivesItsVerdict/oam_read_oam_read, which is what a test filter has to match.
INSTANTIATE_TEST_SUITE_P(Images, AccuracyTest, ::testing::ValuesIn(accuracyCases), caseName);

}  // namespace
