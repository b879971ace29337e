// The debugger's expressions: every operator and name against a known
// machine, the order of the operators, and mistakes with their columns.
#include "core/debug_expression.h"

#include <gtest/gtest.h>

#include "core/cpu.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/symbols.h"
#include "tests/support/machine_fixture.h"

namespace {

// Gives every name in the expressions a distinct, known value, so a mix-up between two registers
// or between an address and its contents shows in the result.
class DebugExpressionTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
    CpuRegisters& r = machine.cpu;
    r.a = 0x10;
    r.x = 3;
    r.y = 0xFF;
    r.s = 0xFD;
    r.pc = 0xC123;
    // Bit 5 reads as set when the status is put together again, so P is $81 | $20 = $A1 in the
    // expressions.
    decomposeStatus(0x81);  // N and C
    memoryAreas.internalRam[3] = 0x42;
    // The target of [A + x]: $10 + 3 = $13.
    memoryAreas.internalRam[0x13] = 7;
    SymbolSet set;
    // The symbol stands for address 3, so player_x is 3 while [player_x] is the byte there, $42.
    set.symbols[SymbolPlace{false, 3}] = Symbol{"player_x", "", 3, 1};
    setFileSymbols(set);
  }

  // Parses and evaluates with an access to address 3 of value $80 as the context for the names
  // address and value. A failed parse returns -1, which is also a proper result, for instance of
  // ~0, so the expectation above the return is what reports it.
  int64_t value(const std::string& text) {
    ExpressionError error;
    std::optional<DebugExpression> expression = parseExpression(text, error);
    EXPECT_TRUE(expression) << text << ": " << errorText(error);
    return expression ? expression->evaluate(ExpressionContext{0x0003, 0x80}) : -1;
  }
};

struct ValueCase {
  const char* text;
  int64_t value;
};

// Comparisons and logical operators give 1 or 0, so 1 && 2 is 1. Results are signed: 2 - 3 is -1
// and not a large unsigned number. Names are accepted in either case.
TEST_F(DebugExpressionTest, EveryNameAndOperator) {
  const ValueCase cases[] = {
      {"A", 0x10},
      {"x", 3},
      {"Y", 0xFF},
      {"S", 0xFD},
      {"P", 0xA1},
      {"PC", 0xC123},
      {"C", 1},
      {"Z", 0},
      {"I", 0},
      {"D", 0},
      {"V", 0},
      {"N", 1},
      {"value", 0x80},
      {"ADDRESS", 3},
      {"$1F", 31},
      {"31", 31},
      {"[$0003]", 0x42},
      {"[player_x]", 0x42},
      {"player_x", 3},
      {"[A + x]", 7},
      {"1 == 1", 1},
      {"1 == 2", 0},
      {"1 != 2", 1},
      {"2 != 2", 0},
      {"1 < 2", 1},
      {"2 < 2", 0},
      {"2 <= 2", 1},
      {"3 <= 2", 0},
      {"3 > 2", 1},
      {"2 > 2", 0},
      {"2 >= 2", 1},
      {"1 >= 2", 0},
      {"1 && 2", 1},
      {"1 && 0", 0},
      {"0 || 2", 1},
      {"0 || 0", 0},
      {"!0", 1},
      {"!5", 0},
      {"2 + 3", 5},
      {"2 - 3", -1},
      {"$F0 & $3C", 0x30},
      {"$F0 | $0F", 0xFF},
      {"$FF ^ $0F", 0xF0},
      {"~0", -1},
      {"1 << 4", 16},
      {"$80 >> 3", 16},
      {"-A", -16},
      {"(1 + 2) << 1", 6},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(value(c.text), c.value) << c.text;
}

// Most rows would differ under another grouping. 1 << 2 + 1 adds first and gives 8, not 5; 10 - 4
// - 3 groups from the left and gives 3, not 9; 1 | 2 ^ 3 does the ^ first and gives 1, not 0.
TEST_F(DebugExpressionTest, OperatorsBindAsInC) {
  const ValueCase cases[] = {
      {"1 + 2 << 1", 6},
      {"1 << 2 + 1", 8},
      {"1 | 2 ^ 3", 1},
      {"6 & 3 == 3", 0},
      {"1 || 0 && 0", 1},
      {"2 < 3 == 1", 1},
      {"!0 + 1", 2},
      {"10 - 4 - 3", 3},
      {"value & $80 && A == $10", 1},
      {"[player_x] >= $40 && [player_x] < $50", 1},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(value(c.text), c.value) << c.text;
}

struct ErrorCase {
  const char* text;
  const char* error;
};

// Columns count from 1. Something missing at the end is reported one past the text, so A == with
// four characters gives column 5, while a bad number is reported where it begins, not at the
// offending digit.
TEST_F(DebugExpressionTest, MistakesSayWhereReadingFailed) {
  const ErrorCase cases[] = {
      {"", "expected a value at column 1"},
      {"A ==", "expected a value at column 5"},
      {"(A == 1", "expected ')' at column 8"},
      {"[$10", "expected ']' at column 5"},
      {"A == nobody", "unknown name nobody at column 6"},
      {"$", "not a number at column 1"},
      {"12ab", "not a number at column 1"},
      {"$123456789", "not a number at column 1"},
      {"A = 1", "unexpected = at column 3"},
      {"A 1", "unexpected 1 at column 3"},
      {"A == 1 #", "unexpected # at column 8"},
  };
  for (const ErrorCase& c : cases) {
    ExpressionError error;
    EXPECT_FALSE(parseExpression(c.text, error)) << c.text;
    EXPECT_EQ(errorText(error), c.error) << c.text;
  }
  ExpressionError error;
  // A hundred open parentheses go past the parser's depth limit, which must come back as an
  // ordinary error.
  EXPECT_FALSE(parseExpression(std::string(100, '(') + "1" + std::string(100, ')'), error));
  EXPECT_EQ(error.message, "the expression is nested too deeply");
}

}  // namespace
