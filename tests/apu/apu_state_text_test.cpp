/*
 * Checks the text form of the APU's state: its layout, a round trip, and the refusal of values
 * outside their ranges. Writer and reader work on a FILE*, so the helpers pass text through
 * temporary files, and cut it into tokens so that a test can change one value by its index. Tests
 * put the APU into a busy state, save it, reset, and read back, so that equality can only come
 * from the reader. After an accepted read, apuStateRestored is called before the APU runs on.
 */
#include "apu/apu_state_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "apu/apu.h"
#include "apu/apu_channels.h"
#include "tests/apu/apu_fixture.h"

namespace {

std::string apuText() {
  std::FILE* file = std::tmpfile();
  writeApuText(file);
  // The position after writing is the length of the text. The rewind that follows is also required
  // by C between writing and reading one stream.
  std::string text(static_cast<size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  EXPECT_EQ(std::fread(text.data(), 1, text.size(), file), text.size());
  std::fclose(file);
  return text;
}

// Reads `text` as a state section; `rest` receives what the reader left.
bool readText(const std::string& text, std::string* rest = nullptr) {
  std::FILE* file = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  const bool ok = readApuText(file);
  // The stream still stands where the reader stopped, so whatever is read here is what it did not
  // consume.
  if (rest) {
    rest->clear();
    for (int c = std::getc(file); c != EOF; c = std::getc(file))
      rest->push_back(static_cast<char>(c));
  }
  std::fclose(file);
  return ok;
}

// getline keeps empty parts between separators but yields none after the last one, so fifteen line
// feeds give fifteen parts, with the blank line among them.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Line breaks count as white space here, so an index runs through the whole section and not
// through one line.
std::vector<std::string> tokens(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string token; in >> token;) out.push_back(token);
  return out;
}

std::string join(const std::vector<std::string>& values) {
  std::string text;
  for (const std::string& value : values) text += value + " ";
  return text + "\n";
}

class ApuTextTest : public ApuTest {
 protected:
  // Every channel busy, frame interrupts on, the DMC in the middle of a sample.
  void playBusyState() {
    apuReset(false, 0);
    // 37 is odd, so each run of 256 bytes holds every byte value once; byte 7 is 259 - 256 = 3.
    for (int i = 0; i < 0x1000; ++i) memory[0xC000 + i] = static_cast<uint8_t>(i * 37);
    // Pairs of register offset and value, written 13 clocks apart. 0x4015 comes first because
    // length loads are ignored while a channel is disabled.
    const uint8_t writes[][2] = {{0x15, 0x1F}, {0x00, 0x9F}, {0x01, 0x8A}, {0x02, 0x80},
                                 {0x03, 0x21}, {0x04, 0x5A}, {0x05, 0xB3}, {0x06, 0x40},
                                 {0x07, 0x13}, {0x08, 0x30}, {0x0A, 0x70}, {0x0B, 0x11},
                                 {0x0C, 0x17}, {0x0E, 0x85}, {0x0F, 0x20}, {0x10, 0x8C},
                                 {0x12, 0x02}, {0x13, 0x20}, {0x17, 0x00}};
    int32_t time = 0;
    for (const auto& w : writes) write(time += 13, 0x4000 + w[0], w[1]);
    // Asks for the DMC again now that its address and length are written: 0x20 in 0x4013 means 32
    // x 16 + 1 = 513 bytes.
    write(5000, 0x4015, 0x1F);
    runFrames(3);
    apuRunUntil(1234);
    endFrame(29781);
  }
};

}  // namespace

TEST_F(ApuTextTest, LayoutIsFifteenLinesOfSpaceTerminatedDecimals) {
  write(0, 0x4015, 0x02);
  write(0, 0x4005, 0x8B);  // pulse 2 sweep with negate
  const std::string text = apuText();
  ASSERT_EQ(text.back(), '\n');
  std::vector<std::string> lines = split(text, '\n');
  ASSERT_EQ(lines.size(), 15u);
  // Values per line, 86 in all. Their running sum gives the indices the later tests use: pulse 1
  // starts at 5, pulse 2 at 25, the triangle at 45, the noise at 55 and the DMC at 69.
  const size_t counts[] = {5, 5, 7, 8, 5, 7, 8, 0, 5, 5, 5, 7, 2, 5, 12};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(tokens(lines[i]).size(), counts[i]) << "line " << i + 1;
    if (counts[i] != 0) {
      EXPECT_EQ(lines[i].back(), ' ') << "line " << i + 1;
    }
    EXPECT_EQ(lines[i].find("  "), std::string::npos) << "line " << i + 1;
  }
  EXPECT_EQ(tokens(lines[3])[6], "0");
  EXPECT_EQ(tokens(lines[6])[6], "-1");  // sweepNegate of pulse 2
  EXPECT_EQ(tokens(lines[4])[0], "1");   // pulse 2 enabled
  EXPECT_EQ(lines[7], "");
  EXPECT_EQ(lines[0], "0 4 3 0 0 ");
}

TEST_F(ApuTextTest, RoundTripRestoresAMachineThatRunsOnIdentically) {
  playBusyState();
  const std::string saved = apuText();
  const int32_t irqBefore = earliestIrq();
  runFrames(2);
  const std::string after = apuText();

  apuReset(false, 0);
  std::string rest;
  // The appended word stands for the section that follows; the reader must leave it untouched in
  // the stream.
  ASSERT_TRUE(readText(saved + "MAPPER", &rest));
  EXPECT_EQ(rest, "MAPPER");
  apuStateRestored();
  EXPECT_EQ(apuText(), saved);
  EXPECT_EQ(earliestIrq(), irqBefore);
  // The same two frame lengths as before the reset, over the same sample memory, so any difference
  // in the text comes from a value that was not restored.
  runFrames(2);
  EXPECT_EQ(apuText(), after);
}

TEST_F(ApuTextTest, ReaderStopsAtTheLineFeedAfterTheDmcGroup) {
  const std::string text = apuText();
  // The second string holds a zero byte, so its length is given; without it the string would end
  // after the space.
  for (const std::string& mapper : {std::string("\n\n  \t1 2"), std::string(" \x00\xff", 3)}) {
    std::string rest;
    ASSERT_TRUE(readText(text + mapper, &rest));
    EXPECT_EQ(rest, mapper);
  }
  // Any white space separates values; the section still ends at its line feed.
  std::string compact = join(tokens(text));
  std::string rest;
  ASSERT_TRUE(readText("\t" + compact + "tail", &rest));
  EXPECT_EQ(rest, "tail");
}

TEST_F(ApuTextTest, HostileTextIsRefusedAndLeavesTheApuAlone) {
  playBusyState();
  const std::vector<std::string> good = tokens(apuText());
  ASSERT_EQ(good.size(), 86u);
  // Reading busy values over a reset APU makes a partial load visible: a refused text must not
  // have stored even the values before the bad one.
  apuReset(false, 0);
  const std::string resetText = apuText();

  struct Change {
    size_t index;
    const char* value;
    const char* what;
  };
  // Each index is the start of a group or line plus an offset. Pulse 1's last line starts at 17,
  // so 19 and 22 are its third and sixth values.
  const Change changes[] = {
      {0, "abc", "garbage"},
      {0, "99999999999999999999999", "huge number"},
      {1, "9", "step index"},
      {2, "7", "step reload"},
      {6, "-5", "negative delay"},
      {7, "-1", "negative pulse period"},
      {7, "4096", "pulse period past 11 bits"},
      {17, "8", "pulse phase outside its sequence"},
      {19, "3", "duty outside its table"},
      {22, "40", "sweep shift"},
      {10, "16", "volume"},
      {45 + 5, "0", "triangle phase 0"},
      {45 + 5, "33", "triangle phase 33"},
      {55 + 2, "0", "noise period 0"},
      {55 + 12, "65536", "noise shift register"},
      {55 + 13, "40", "noise feedback shift"},
      {69 + 2, "0", "dmc period 0"},
      {69 + 3, "5000", "dmc byte count"},
      {69 + 5, "128", "dac"},
      {69 + 8, "0", "dmc bits remaining"},
      {69 + 11, "32768", "dmc address"},
      {69 + 14, "0", "dmc sample length"},
      {0, "1x", "trailing letters"},
      {0, "--5", "two signs"},
      {0, "+", "sign alone"},
  };
  for (const Change& change : changes) {
    // A fresh copy each time, so exactly one value is wrong.
    std::vector<std::string> values = good;
    values[change.index] = change.value;
    EXPECT_FALSE(readText(join(values))) << change.what;
    EXPECT_EQ(apuText(), resetText) << change.what;
  }
  // Frame interrupts in five-step mode cannot happen.
  std::vector<std::string> fiveStep = good;
  fiveStep[2] = "4";
  fiveStep[4] = "1";
  EXPECT_FALSE(readText(join(fiveStep)));
  // A looping sample never ends, so it cannot have its interrupt enabled.
  std::vector<std::string> loopingIrq = good;
  // Values 69 + 12 and 69 + 16, both in the DMC group. Each may be 1 alone, so the reader has to
  // check them together.
  loopingIrq[81] = "1";
  loopingIrq[85] = "1";
  EXPECT_FALSE(readText(join(loopingIrq)));
  // Missing values, or something else where the line feed should be.
  std::vector<std::string> shorter(good.begin(), good.end() - 3);
  EXPECT_FALSE(readText(join(shorter)));
  EXPECT_FALSE(readText(""));
  // Takes off the line feed and adds "7" and a new one, which puts an 87th value where the section
  // should end.
  EXPECT_FALSE(readText(join(good).substr(0, join(good).size() - 1) + "7\n"));
  EXPECT_EQ(apuText(), resetText);
  // The unchanged values are accepted, so the refusals above come from the changes and not from
  // the way join lays out the text.
  EXPECT_TRUE(readText(join(good)));
}

TEST_F(ApuTextTest, AcceptedStatesAlwaysRunToTheEndOfTheFrame) {
  // Values at and around the edges of every field's range, in every place.
  const char* picks[] = {"0",     "1",     "-1",      "2",        "3",       "4",
                         "6",     "7",     "8",       "13",       "15",      "16",
                         "32",    "127",   "255",     "2047",     "4081",    "16384",
                         "32767", "65535", "1048576", "-1048576", "99999999"};
  // A fixed seed, so that a failure comes back on the next run.
  std::mt19937 random(1234);
  std::uniform_int_distribution<size_t> pick(0, std::size(picks) - 1);
  int accepted = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    playBusyState();
    std::vector<std::string> values = tokens(apuText());
    for (int changes = 0; changes < 6; ++changes)
      values[random() % values.size()] = picks[pick(random)];
    apuReset(false, 0);
    // A refusal is a valid outcome. Only states the reader lets through must survive a frame, a
    // register write and a status read; one that made a channel loop forever would hang here.
    if (!readText(join(values))) continue;
    ++accepted;
    apuStateRestored();
    runFrames(1);
    write(100, 0x4015, 0x1F);
    apuReadStatus(200);
    EXPECT_GE(earliestIrq(), 0) << join(values);
  }
  // Guards against an empty test: if nearly all of the 1000 texts were refused, the checks in the
  // loop would hardly run.
  EXPECT_GT(accepted, 50);
}
