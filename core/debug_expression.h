// The debugger's expressions, for breakpoint conditions and the trace's
// filter: "A == $10 && [player_x] >= 200", "value & $80", "scanline < 20".
//
//   names    A X Y S P PC, the flags C Z I D V N, scanline dot frame cycle,
//            value and address (of the access being looked at), and labels
//   memory   [expression] the byte the CPU sees there, without side effects
//   numbers  $1F (hexadecimal) or 31 (decimal)
//   operators, loosest first: ||  &&  |  ^  &  == !=  < <= > >=  << >>  + -
//            and the unary ! ~ -; parentheses group
//
// Names of registers and the others are case-blind; a label is its address.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What an expression reads besides the machine: the access being looked at.
struct ExpressionContext {
  uint16_t address = 0;
  uint8_t value = 0;
};

class DebugExpression {
 public:
  struct Node;
  DebugExpression();
  ~DebugExpression();
  DebugExpression(DebugExpression&&) noexcept;
  DebugExpression& operator=(DebugExpression&&) noexcept;

  int64_t evaluate(const ExpressionContext& context) const;
  bool holds(const ExpressionContext& context) const { return evaluate(context) != 0; }

 private:
  friend class ExpressionParser;
  std::vector<Node> nodes_;  // in evaluation order (postfix)
};

struct ExpressionError {
  size_t position = 0;  // of the character where reading failed, from 0
  std::string message;
};

// Labels are looked up while parsing: an expression keeps their addresses.
std::optional<DebugExpression> parseExpression(std::string_view text, ExpressionError& error);
// "expected ')' at column 7" (columns counted from 1).
std::string errorText(const ExpressionError& error);
