// The trace logger: the last N instructions in order, those a condition
// picks, code not logged before only once, the fields chosen, and the file.
#include "tools/trace_logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "app/main_window.h"
#include "core/code_data_log.h"
#include "core/trace_ring.h"
#include "platform/command_ids.h"
#include "tests/tools/viewer_fixture.h"

namespace {

class TraceLoggerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // The symbol file goes beside the image's folder copy before the image is loaded, so that
    // conditions can name labels such as writeTarget.
    std::filesystem::copy_file(testRom("debug_targets.dbg"),
                               std::filesystem::path(folder) / "debug_targets.dbg");
    ASSERT_EQ(loadImageFile("debug_targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
    labels = testRomLabels("debug_targets");
  }

  // Runs one whole trace and returns its records, which are still there after the ring stops. The
  // start is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
  std::vector<TraceRecord> traceFor(const TraceSettings& settings, int frames) {
    std::string error;
    EXPECT_TRUE(startTraceRing(settings, error)) << error;
    runForFrames(frames);
    stopTraceRing();
    return traceRecords();
  }

  std::map<std::string, uint16_t> labels;
};

TEST_F(TraceLoggerTest, KeepsTheLastInstructionsInTheOrderTheyRan) {
  TraceSettings settings;
  settings.capacity = 100;
  const std::vector<TraceRecord> records = traceFor(settings, 3);
  ASSERT_EQ(records.size(), 100u);
  // More instructions were logged than the ring holds, so the 100 records are what remained after
  // older ones were dropped.
  EXPECT_GT(traceRingTotal(), 100u);
  for (size_t i = 1; i < records.size(); ++i) {
    // Puts the frame above the cycle so that one comparison orders both: frame 2, cycle 5 becomes
    // $200000005, later than any 32-bit cycle count in frame 1. The frame is widened first because
    // the shift needs 64 bits.
    const uint64_t before = uint64_t{records[i - 1].frame} << 32 | records[i - 1].cycle;
    const uint64_t after = uint64_t{records[i].frame} << 32 | records[i].cycle;
    EXPECT_LT(before, after) << i;
  }
}

TEST_F(TraceLoggerTest, AConditionPicksTheInstructionsAndNewCodeComesOnce) {
  TraceSettings only;
  only.condition = "PC == writeTarget && A == $5A";
  const std::vector<TraceRecord> writes = traceFor(only, 4);
  // Requires matches, since the loop below would pass on an empty trace.
  ASSERT_GE(writes.size(), 2u);
  for (const TraceRecord& record : writes) {
    EXPECT_EQ(record.pc, labels.at("writeTarget"));
    EXPECT_EQ(record.a, 0x5A);
  }

  TraceSettings fresh;
  fresh.newCodeOnly = true;
  const std::vector<TraceRecord> firstRuns = traceFor(fresh, 4);
  // Inserting an address a second time fails, which exposes an instruction logged twice. Records
  // below $C000 are left out of this check.
  std::set<uint16_t> seen;
  for (const TraceRecord& record : firstRuns)
    if (record.pc >= 0xC000) EXPECT_TRUE(seen.insert(record.pc).second) << record.pc;
  EXPECT_TRUE(seen.count(labels.at("writeTarget")));

  std::string error;
  TraceSettings wrong;
  // The text is five characters long, so the missing value is reported just past its end, at
  // column 6. A refused condition must also leave the ring stopped.
  wrong.condition = "PC ==";
  EXPECT_FALSE(startTraceRing(wrong, error));
  EXPECT_EQ(error, "the condition: expected a value at column 6");
  EXPECT_FALSE(traceRingActive());
}

TEST_F(TraceLoggerTest, CodeTheCodeDataLogSawIsNotNew) {
  // The code/data log must run first: what it saw stays marked after it stops, and the later trace
  // has to skip it.
  ASSERT_TRUE(startCodeDataLog());
  runForFrames(2);
  stopCodeDataLog();
  TraceSettings fresh;
  fresh.newCodeOnly = true;
  for (const TraceRecord& record : traceFor(fresh, 2))
    EXPECT_NE(record.pc, labels.at("writeTarget")) << "ran while the code/data log recorded";
}

TEST_F(TraceLoggerTest, TheWindowShowsTheChosenFieldsAndSavesTheWholeTrace) {
  runCommand(cmdTraceLogger);
  HeadlessDialog& logger = window(toolTraceLogger);
  // The fields are filled in before Start is clicked, and the same button then stops the trace.
  logger.typeText(traceLogger::linesEdit, "500");
  logger.typeText(traceLogger::conditionEdit, "PC == writeTarget");
  logger.click(traceLogger::startButton);
  ASSERT_TRUE(traceRingActive());
  runForFrames(3);
  logger.click(traceLogger::startButton);
  ASSERT_FALSE(traceRingActive());
  ASSERT_GE(logger.listCount(traceLogger::list), 2);
  const std::string line = logger.listItemText(traceLogger::list, 0);
  EXPECT_NE(line.find("STA target"), std::string::npos) << line;
  EXPECT_NE(line.find("A:5A"), std::string::npos) << line;

  // The field boxes have consecutive ids from firstField. Clearing this one rewrites the lines
  // already listed, with no new run.
  logger.click(traceLogger::firstField + registersField);
  EXPECT_EQ(logger.listItemText(traceLogger::list, 0).find("A:5A"), std::string::npos);

  const std::string path = folder + "/trace.txt";
  // The path is supplied before the click because saving asks for it at once.
  host.answerOpenPath(path);
  logger.click(traceLogger::saveButton);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string text; std::getline(in, text);) lines.push_back(text);
  // The file holds one line for each record kept, in the form the list shows, here without
  // registers.
  EXPECT_EQ(lines.size(), traceRecords().size());
  EXPECT_EQ(lines.front(), logger.listItemText(traceLogger::list, 0));

  // Zero is just below the permitted range, so the window shows a message and starts nothing.
  logger.typeText(traceLogger::linesEdit, "0");
  logger.click(traceLogger::startButton);
  EXPECT_FALSE(traceRingActive());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            "The number of instructions to keep must lie from 1 to 1000000."});
}

}  // namespace
