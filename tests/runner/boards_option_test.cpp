// orvandine-run --boards: the plug-in's boards, one "number submapper name"
// line each, without an image.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/program_run.h"

namespace {

TEST(BoardsOption, ListsEveryBoardOneALine) {
  // An array, since mkdtemp overwrites the X's in place.
  char pattern[] = "/tmp/orvandine-boards-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const ProgramRun run = runProgram({ORVANDINE_RUNNER, "--boards"}, std::string(pattern) + "/err");
  std::filesystem::remove_all(pattern);
  ASSERT_EQ(run.status, 0) << run.err;
  std::istringstream lines(run.out);
  std::string line;
  std::set<int> numbers;
  // "0 - NROM" passes with a dash as submapper, "85 2 VRC7a" with a number; an empty line or a
  // missing name fails.
  const std::regex row(R"(^(\d+) (-|\d+) \S.*$)");
  while (std::getline(lines, line)) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, row)) << line;
    numbers.insert(std::stoi(match[1]));
  }
  // The set holds a number once however many submapper lines share it, so this bounds distinct
  // numbers, not lines.
  EXPECT_GE(numbers.size(), 110u);
  // The added newline makes the name match to its end.
  for (const std::string& expected : {"0 - NROM", "5 - MMC5", "19 - Namco 163", "85 2 VRC7a"})
    EXPECT_NE(run.out.find(expected + "\n"), std::string::npos) << expected;
}

}  // namespace
