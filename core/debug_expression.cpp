/*
 * Turns the text of a debugger expression into a flat list of nodes in postfix order, and works
 * that list out on a small stack when a value is wanted. The parser descends from binary to unary
 * to primary, and primary goes back to binary for a bracketed part; an operator's node is pushed
 * after its operands, so no tree is kept. Labels become plain numbers during parsing, while
 * registers, flags, beam position and memory are read at evaluation. A step that fails returns
 * false up the chain, and the first failure leaves its message and position in the caller's error.
 */
#include "core/debug_expression.h"

#include <cctype>
#include <charconv>

#include "core/beam_position.h"
#include "core/cpu.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/symbols.h"

namespace {

enum class Name : uint8_t {
  a,
  x,
  y,
  s,
  p,
  pc,
  c,
  z,
  i,
  d,
  v,
  n,
  scanline,
  dot,
  frame,
  cycle,
  value,
  address,
};

struct NameWord {
  const char* word;
  Name name;
};

// The words here must be in lower case, since sameWord lowers only the typed text.
constexpr NameWord nameWords[] = {
    {"a", Name::a},
    {"x", Name::x},
    {"y", Name::y},
    {"s", Name::s},
    {"p", Name::p},
    {"pc", Name::pc},
    {"c", Name::c},
    {"z", Name::z},
    {"i", Name::i},
    {"d", Name::d},
    {"v", Name::v},
    {"n", Name::n},
    {"scanline", Name::scanline},
    {"dot", Name::dot},
    {"frame", Name::frame},
    {"cycle", Name::cycle},
    {"value", Name::value},
    {"address", Name::address},
};

// evaluate has a case for each kind down to bitNot and treats the rest as binary operators, so a
// new unary kind without its own case would take two operands off the stack.
enum class Op : uint8_t {
  number,
  name,
  memory,
  negate,
  logicalNot,
  bitNot,
  add,
  subtract,
  shiftLeft,
  shiftRight,
  less,
  lessEqual,
  greater,
  greaterEqual,
  equal,
  notEqual,
  bitAnd,
  bitXor,
  bitOr,
  logicalAnd,
  logicalOr,
};

struct Binary {
  const char* text;
  Op op;
  int level;  // binds tighter the higher it is
};

// Longer operators first, so "<=" is not read as "<".
constexpr Binary binaries[] = {
    {"||", Op::logicalOr, 1}, {"&&", Op::logicalAnd, 2}, {"==", Op::equal, 6},
    {"!=", Op::notEqual, 6},  {"<=", Op::lessEqual, 7},  {">=", Op::greaterEqual, 7},
    {"<<", Op::shiftLeft, 8}, {">>", Op::shiftRight, 8}, {"|", Op::bitOr, 3},
    {"^", Op::bitXor, 4},     {"&", Op::bitAnd, 5},      {"<", Op::less, 7},
    {">", Op::greater, 7},    {"+", Op::add, 9},         {"-", Op::subtract, 9},
};

// Limits the node list and also sizes evaluate's stack: a node adds at most one value, so a list
// within the limit cannot overrun it.
constexpr size_t mostNodes = 256;
// Bounds the parser's recursion, so a long run of brackets or signs ends in an error message
// instead of using up the call stack.
constexpr int deepest = 32;

bool wordChar(char c) {
  // The cast is needed because isalnum is undefined for negative values, which a plain char may
  // hold for bytes above $7F.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@' || c == '.';
}

bool sameWord(std::string_view text, const char* word) {
  if (text.size() != std::char_traits<char>::length(word)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  return true;
}

// The flags come from one composed status byte: with P at $81, n and c give 1 and z gives 0. Only
// value and address depend on the context.
int64_t nameValue(Name name, const ExpressionContext& context) {
  const CpuRegisters& r = machine.cpu;
  const uint8_t p = composeStatus(false);
  switch (name) {
    case Name::a:
      return r.a;
    case Name::x:
      return r.x;
    case Name::y:
      return r.y;
    case Name::s:
      return r.s;
    case Name::p:
      return p;
    case Name::pc:
      return r.pc;
    case Name::c:
      return p & 0x01;
    case Name::z:
      return (p >> 1) & 1;
    case Name::i:
      return (p >> 2) & 1;
    case Name::d:
      return (p >> 3) & 1;
    case Name::v:
      return (p >> 6) & 1;
    case Name::n:
      return (p >> 7) & 1;
    case Name::scanline:
      return beamPosition().scanline;
    case Name::dot:
      return beamPosition().dot;
    case Name::frame:
      return frameCounts.frames;
    case Name::cycle:
      return frameCycles();
    case Name::value:
      return context.value;
    case Name::address:
      return context.address;
  }
  return 0;
}

// Both operands are already worked out here, so && and || do not skip their right side. A shift
// count outside 0 to 62 gives 0 and never reaches the C++ shift, which is undefined for negative
// counts and for 64 or more.
int64_t apply(Op op, int64_t left, int64_t right) {
  switch (op) {
    case Op::add:
      return left + right;
    case Op::subtract:
      return left - right;
    case Op::shiftLeft:
      return right < 0 || right > 62 ? 0 : left << right;
    case Op::shiftRight:
      return right < 0 || right > 62 ? 0 : left >> right;
    case Op::less:
      return left < right;
    case Op::lessEqual:
      return left <= right;
    case Op::greater:
      return left > right;
    case Op::greaterEqual:
      return left >= right;
    case Op::equal:
      return left == right;
    case Op::notEqual:
      return left != right;
    case Op::bitAnd:
      return left & right;
    case Op::bitXor:
      return left ^ right;
    case Op::bitOr:
      return left | right;
    case Op::logicalAnd:
      return left && right;
    case Op::logicalOr:
      return left || right;
    default:
      return 0;
  }
}

}  // namespace

struct DebugExpression::Node {
  Op op;
  Name name = Name::a;
  int64_t number = 0;
};

// These are defaulted here rather than in the header because the vector of nodes needs the
// complete Node to destroy or move its elements.
DebugExpression::DebugExpression() = default;
DebugExpression::~DebugExpression() = default;
DebugExpression::DebugExpression(DebugExpression&&) noexcept = default;
DebugExpression& DebugExpression::operator=(DebugExpression&&) noexcept = default;

// Numbers are kept in 32 bits, so no sum or shift of them overflows 64.
int64_t DebugExpression::evaluate(const ExpressionContext& context) const {
  int64_t stack[mostNodes];
  size_t top = 0;
  for (const Node& node : nodes_) {
    switch (node.op) {
      case Op::number:
        stack[top++] = node.number;
        break;
      case Op::name:
        stack[top++] = nameValue(node.name, context);
        break;
      case Op::memory:
        // The byte replaces its address on the stack. The address wraps to 16 bits, so [0 - 1]
        // reads $FFFF.
        stack[top - 1] = peekMemory(MemoryArea::cpu, static_cast<uint16_t>(stack[top - 1]));
        break;
      case Op::negate:
        stack[top - 1] = static_cast<int32_t>(-stack[top - 1]);
        break;
      case Op::logicalNot:
        stack[top - 1] = !stack[top - 1];
        break;
      case Op::bitNot:
        stack[top - 1] = static_cast<int32_t>(~stack[top - 1]);
        break;
      default:
        // top is one past the last value, so after the decrement the right operand is at top and
        // the left one just below, where the result goes. Results wrap at 32 bits: 1 << 31 comes
        // out negative and 1 << 32 is 0.
        --top;
        stack[top - 1] = static_cast<int32_t>(apply(node.op, stack[top - 1], stack[top]));
        break;
    }
  }
  // An expression without nodes, such as a default-constructed one, counts as 0, so holds() is
  // false for it.
  return top ? stack[0] : 0;
}

// Good for a single parse: the result is moved out at the end, and at_ and failed_ are not set
// back.
class ExpressionParser {
 public:
  ExpressionParser(std::string_view text, ExpressionError& error) : text_(text), error_(error) {}

  std::optional<DebugExpression> parse() {
    skipSpaces();
    if (!binary(0, 0)) return std::nullopt;
    // binary has skipped trailing spaces and stopped at something that is no operator, so whatever
    // is left is an error: "1 2" fails at the 2.
    if (at_ < text_.size()) {
      fail("unexpected " + std::string(1, text_[at_]));
      return std::nullopt;
    }
    return std::move(result_);
  }

 private:
  using Node = DebugExpression::Node;

  bool fail(const std::string& message) {
    // Only the first failure is kept, at the current at_; a caller that wants to point at the
    // start of a word or number moves at_ back first.
    if (!failed_) error_ = ExpressionError{at_, message};
    failed_ = true;
    return false;
  }

  void skipSpaces() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }

  bool push(Node node) {
    if (result_.nodes_.size() >= mostNodes) return fail("the expression is too long");
    result_.nodes_.push_back(node);
    return true;
  }

  // Operators binding at least as tight as `level`, from left to right.
  bool binary(int level, int depth) {
    if (!unary(depth)) return false;
    for (;;) {
      skipSpaces();
      const Binary* found = nullptr;
      for (const Binary& b : binaries)
        if (!found && text_.substr(at_).starts_with(b.text)) found = &b;
      // An operator too loose for this call is left unread, and an outer call that accepts its
      // level finds it again at at_.
      if (!found || found->level < level) return true;
      at_ += std::char_traits<char>::length(found->text);
      // Asking for one level more groups equal operators to the left: 8 - 3 - 2 becomes 8 3 - 2 -,
      // which is 3. In 1 + 2 == 3 the right side of + asks for level 10, so == at 6 ends it and
      // the sum is pushed first. A long flat chain does not add depth and is limited by mostNodes
      // instead.
      if (!binary(found->level + 1, depth + 1)) return false;
      if (!push(Node{found->op})) return false;
    }
  }

  bool unary(int depth) {
    if (depth > deepest) return fail("the expression is nested too deeply");
    skipSpaces();
    if (at_ < text_.size()) {
      const char c = text_[at_];
      const Op op = c == '!' ? Op::logicalNot : c == '~' ? Op::bitNot : Op::negate;
      if ((c == '!' && !text_.substr(at_).starts_with("!=")) || c == '~' || c == '-') {
        ++at_;
        // The operand is pushed before its sign, and only a unary operand is read, so -1 + 2
        // negates the 1 and not the sum.
        return unary(depth + 1) && push(Node{op});
      }
    }
    return primary(depth);
  }

  bool primary(int depth) {
    skipSpaces();
    if (at_ >= text_.size()) return fail("expected a value");
    const char c = text_[at_];
    if (c == '(' || c == '[') {
      ++at_;
      if (!binary(0, depth + 1)) return false;
      skipSpaces();
      const char close = c == '(' ? ')' : ']';
      if (at_ >= text_.size() || text_[at_] != close)
        return fail(std::string("expected '") + close + "'");
      ++at_;
      // Parentheses need no node, as the order of the list already holds the grouping; brackets
      // add one that turns the address into its byte.
      return c == '(' || push(Node{Op::memory});
    }
    if (c == '$') return number(16, 1);
    // Digits are tested before wordChar, which accepts them too, so a label that begins with a
    // digit cannot be named.
    if (std::isdigit(static_cast<unsigned char>(c))) return number(10, 0);
    if (wordChar(c)) return word();
    return fail("expected a value");
  }

  // Hexadecimal digits are gathered even for a decimal number, so that "12ab" is refused whole
  // instead of being read as 12. A lone "$", a value above 32 bits and a number running into a
  // word, as in "10z", fail as well.
  bool number(int base, size_t prefix) {
    const size_t start = at_;
    at_ += prefix;
    size_t end = at_;
    while (end < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[end]))) ++end;
    uint32_t value = 0;
    auto [last, problem] = std::from_chars(text_.data() + at_, text_.data() + end, value, base);
    if (end == at_ || problem != std::errc() || last != text_.data() + end ||
        (end < text_.size() && wordChar(text_[end]))) {
      at_ = start;
      return fail("not a number");
    }
    at_ = end;
    return push(Node{Op::number, Name::a, value});
  }

  bool word() {
    const size_t start = at_;
    while (at_ < text_.size() && wordChar(text_[at_])) ++at_;
    const std::string_view text = text_.substr(start, at_ - start);
    // Built-in names are tried before symbols, so a label called "x" is hidden by the register.
    for (const NameWord& known : nameWords)
      if (sameWord(text, known.word)) return push(Node{Op::name, known.name});
    if (std::optional<uint16_t> address = addressOfSymbol(text))
      return push(Node{Op::number, Name::a, *address});
    at_ = start;
    return fail("unknown name " + std::string(text));
  }

  std::string_view text_;
  ExpressionError& error_;
  size_t at_ = 0;
  bool failed_ = false;
  DebugExpression result_;
};

// error is written only when parsing fails; on success it keeps what it held.
std::optional<DebugExpression> parseExpression(std::string_view text, ExpressionError& error) {
  return ExpressionParser(text, error).parse();
}

std::string errorText(const ExpressionError& error) {
  return error.message + " at column " + std::to_string(error.position + 1);
}
