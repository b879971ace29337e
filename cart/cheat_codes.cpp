/*
 * Turns cheat codes into Cheat records and back, both as a player types them and as lines of a
 * cheat file. decodeCheat tidies the text, picks one of three decoders by its shape and hands out
 * a result only if that decoder succeeds. parseCheatFileLine splits a line into fields, passes the
 * code through decodeCheat and then checks that the form found is the one the line announced. The
 * functions keep no state, and errors come back as text meant for the user.
 */
#include "cart/cheat_codes.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <vector>

namespace {

// A letter's place is its 4-bit value: A is 0, P is 1, N is 15. Decoder and encoder both index
// this string, so its order must not change.
constexpr char gameGenieLetters[] = "APZLGITYEOXUKSVN";

std::string ordinal(size_t n) {
  const char* suffix = n % 10 == 1 && n != 11   ? "st"
                       : n % 10 == 2 && n != 12 ? "nd"
                       : n % 10 == 3 && n != 13 ? "rd"
                                                : "th";
  return std::to_string(n) + suffix;
}

// The width is a minimum: hex(0x1FF, 2) gives "1FF". The buffer has room for seven digits and the
// terminator.
std::string hex(unsigned value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

int letterValue(char letter) {
  for (int i = 0; i < 16; ++i)
    if (gameGenieLetters[i] == letter) return i;
  return -1;
}

// Knows upper case only; compact has raised the letters before they get here.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code's letters or digits: upper case, without the spaces and dashes
// people write between groups.
std::string compact(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '-' && c != '\t')
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The caller must pass no more than 8 letters, the size of n. Each letter gives four bits, and its
// top bit mostly belongs to another digit than its lower three. SXIOPO is 13, 10, 5, 9, 1, 9 and
// decodes to address $91D9, value $AD.
bool decodeGameGenie(const std::string& code, Cheat& out, std::string& error) {
  std::array<int, 8> n{};
  for (size_t i = 0; i < code.size(); ++i) {
    n[i] = letterValue(code[i]);
    if (n[i] < 0) {
      error = std::string("'") + code[i] + "' (the " + ordinal(i + 1) +
              " letter) is not a Game Genie letter: they are A P Z L G I T Y E O X U K S V N";
      return false;
    }
  }
  out.kind = CheatKind::gameGenie;
  // The fixed 0x8000 keeps every result in $8000-$FFFF; the letters supply the other 15 bits.
  out.address =
      static_cast<uint16_t>(0x8000 | (n[3] & 7) << 12 | (n[5] & 7) << 8 | (n[4] & 8) << 8 |
                            (n[2] & 7) << 4 | (n[1] & 8) << 4 | (n[4] & 7) | (n[3] & 8));
  // Bit 3 of the value sits in the last letter. In a long code that is the eighth, since the sixth
  // then carries bit 3 of the compare byte.
  const int valueTop = code.size() == 8 ? n[7] : n[5];
  out.value = static_cast<uint8_t>((n[1] & 7) << 4 | (n[0] & 8) << 4 | (n[0] & 7) | (valueTop & 8));
  out.compare.reset();
  if (code.size() == 8)
    out.compare = static_cast<uint8_t>((n[7] & 7) << 4 | (n[6] & 8) << 4 | (n[6] & 7) | (n[5] & 8));
  out.code = code;
  return true;
}

bool hexNumber(const std::string& text, unsigned limit, const char* what, unsigned& out,
               std::string& error) {
  std::string digits = text;
  if (!digits.empty() && digits[0] == '$') digits.erase(0, 1);
  // Four digits at most, so the sum below cannot overflow and the limit check sees the true
  // number: "$1FF" becomes 511 and fails a limit of 255.
  if (digits.empty() || digits.size() > 4) {
    error = std::string("the ") + what + " \"" + text + "\" is not a hexadecimal number";
    return false;
  }
  out = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int digit = hexValue(digits[i]);
    if (digit < 0) {
      error = std::string("'") + digits[i] + "' in the " + what + " \"" + text +
              "\" is not a hexadecimal digit";
      return false;
    }
    out = out * 16 + static_cast<unsigned>(digit);
  }
  if (out > limit) {
    error = std::string("the ") + what + " $" + hex(out, 2) + " is larger than $" + hex(limit, 2);
    return false;
  }
  return true;
}

// Only RAM holds what a RAM cheat writes: $0000-$1FFF and $6000-$7FFF.
bool ramAddress(unsigned address, std::string& error) {
  if (address < 0x2000 || (address >= 0x6000 && address < 0x8000)) return true;
  error = "$" + hex(address, 4) +
          " is not RAM: a RAM cheat writes $0000-$1FFF or $6000-$7FFF (a Game Genie code "
          "changes what is read from ROM)";
  return false;
}

// Reads exactly eight characters, so the caller checks the length. 00075A09 gives address $075A
// and value $09. Nothing is written to out until every check has passed.
bool decodeProActionReplay(const std::string& code, Cheat& out, std::string& error) {
  unsigned digits[8];
  for (size_t i = 0; i < 8; ++i) {
    const int digit = hexValue(code[i]);
    if (digit < 0) {
      error = std::string("'") + code[i] + "' (the " + ordinal(i + 1) +
              " digit) is not a hexadecimal digit of a Pro Action Replay code";
      return false;
    }
    digits[i] = static_cast<unsigned>(digit);
  }
  if (digits[0] != 0 || digits[1] != 0) {
    error = "a Pro Action Replay code begins with 00 (the NES has 16-bit addresses): 00AAAAVV";
    return false;
  }
  const unsigned address = digits[2] << 12 | digits[3] << 8 | digits[4] << 4 | digits[5];
  if (!ramAddress(address, error)) return false;
  out.kind = CheatKind::proActionReplay;
  out.address = static_cast<uint16_t>(address);
  out.value = static_cast<uint8_t>(digits[6] << 4 | digits[7]);
  out.compare.reset();
  out.code = code;
  return true;
}

// Empty fields are kept, so there is one part more than there are marks: "75A::9" gives three, and
// hexNumber then refuses the empty one.
std::vector<std::string> split(const std::string& text, char mark) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == mark)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

bool decodeRam(const std::vector<std::string>& parts, Cheat& out, std::string& error) {
  if (parts.size() != 2 && parts.size() != 3) {
    error = "a RAM cheat is ADDRESS:VALUE or ADDRESS:VALUE:COMPARE";
    return false;
  }
  unsigned address = 0, value = 0, compare = 0;
  // The order matters: ramAddress may only judge an address that hexNumber has parsed, and the
  // first failure leaves its own message in error.
  if (!hexNumber(parts[0], 0xFFFF, "address", address, error) || !ramAddress(address, error) ||
      !hexNumber(parts[1], 0xFF, "value", value, error))
    return false;
  if (parts.size() == 3 && !hexNumber(parts[2], 0xFF, "compare value", compare, error))
    return false;
  out.kind = CheatKind::ram;
  out.address = static_cast<uint16_t>(address);
  out.value = static_cast<uint8_t>(value);
  out.compare.reset();
  if (parts.size() == 3) out.compare = static_cast<uint8_t>(compare);
  // A RAM cheat has no device code; cheatCodeText rebuilds its text from the numbers.
  out.code.clear();
  return true;
}

}  // namespace

bool decodeCheat(const std::string& text, Cheat& out, std::string& error) {
  std::string code = compact(text);
  // The forms of a .cht line are welcome too.
  for (const char* prefix : {"GG:", "PAR:", "SC:", "S:"}) {
    // The prefix is only removed and does not bind the form: "GG:00075A09" still decodes as Pro
    // Action Replay.
    const std::string mark = prefix;
    if (code.rfind(mark, 0) == 0) {
      code.erase(0, mark.size());
      break;
    }
  }
  // Works on a copy of out, so its name and enabled flag survive a success and a failure changes
  // nothing.
  Cheat decoded = out;
  bool done = false;
  // A colon means RAM. Of the 8-character codes, a digit tells Pro Action Replay from Game Genie,
  // whose alphabet has none; a valid Pro Action Replay code starts with 00, so it is sure to have
  // one.
  if (code.find(':') != std::string::npos) {
    done = decodeRam(split(code, ':'), decoded, error);
  } else if (code.size() == 8 && code.find_first_of("0123456789") != std::string::npos) {
    done = decodeProActionReplay(code, decoded, error);
  } else if (code.size() == 6 || code.size() == 8) {
    done = decodeGameGenie(code, decoded, error);
  } else {
    error = code.empty() ? "no code was given"
                         : "\"" + text + "\" has " + std::to_string(code.size()) + " letters";
    error +=
        ": a code is 6 or 8 Game Genie letters, 8 hexadecimal digits (Pro Action Replay) "
        "or ADDRESS:VALUE[:COMPARE] (RAM)";
  }
  if (done) out = decoded;
  return done;
}

std::string describeCheat(const Cheat& cheat) {
  // Indexed by CheatKind, so the names must stay in the order of that enum.
  static const char* const kinds[] = {"RAM", "Game Genie", "Pro Action Replay"};
  std::string text = std::string(kinds[static_cast<int>(cheat.kind)]) + ": address $" +
                     hex(cheat.address, 4) + ", value $" + hex(cheat.value, 2);
  if (cheat.compare) text += ", compare $" + hex(*cheat.compare, 2);
  return text;
}

// The reverse of decodeGameGenie: $91D9 with $AD and no compare byte gives SXIOPO again. Bit 15 of
// the address has no place in a code, so an address below $8000 would decode with that bit set.
std::string gameGenieCode(uint16_t address, uint8_t value, std::optional<uint8_t> compare) {
  const unsigned c = compare.value_or(0);
  int n[8];
  n[0] = (value & 7) | (value >> 4 & 8);
  n[1] = (value >> 4 & 7) | (address >> 4 & 8);
  // The third letter's top bit marks a long code; decodeGameGenie goes by the length and ignores
  // it.
  n[2] = (address >> 4 & 7) | (compare ? 8 : 0);
  n[3] = (address >> 12 & 7) | (address & 8);
  n[4] = (address & 7) | (address >> 8 & 8);
  n[5] = (address >> 8 & 7) | (compare ? (c & 8) : (value & 8));
  n[6] = (c & 7) | (c >> 4 & 8);
  n[7] = (c >> 4 & 7) | (value & 8);
  std::string code;
  for (int i = 0; i < (compare ? 8 : 6); ++i) code += gameGenieLetters[n[i]];
  return code;
}

std::string cheatCodeText(const Cheat& cheat) {
  if (cheat.kind != CheatKind::ram) return cheat.code;
  std::string text = hex(cheat.address, 4) + ":" + hex(cheat.value, 2);
  if (cheat.compare) text += ":" + hex(*cheat.compare, 2);
  return text;
}

std::string cheatFileLine(const Cheat& cheat) {
  std::string line = cheat.enabled ? "" : "-";
  switch (cheat.kind) {
    case CheatKind::ram:
      line += cheat.compare ? "SC:" : "S:";
      line += cheatCodeText(cheat);
      break;
    case CheatKind::gameGenie:
      line += "GG:" + cheat.code;
      break;
    case CheatKind::proActionReplay:
      line += "PAR:" + cheat.code;
      break;
  }
  return line + ":" + cheat.name;
}

bool parseCheatFileLine(const std::string& line, Cheat& out, std::string& error) {
  std::string text = line;
  Cheat cheat;
  if (!text.empty() && text[0] == '-') {
    cheat.enabled = false;
    text.erase(0, 1);
  }
  const size_t kindEnd = text.find(':');
  const std::string kind = text.substr(0, kindEnd);
  // The number of ':'-separated fields the code takes up; 0 stands for an unknown kind.
  const int fields = kind == "S" ? 2 : kind == "SC" ? 3 : kind == "GG" || kind == "PAR" ? 1 : 0;
  if (fields == 0 || kindEnd == std::string::npos) {
    error = "it begins with none of S:, SC:, GG: and PAR:";
    return false;
  }
  // The code's fields, then the name, which may hold ':' itself.
  size_t at = kindEnd + 1;
  std::string code;
  for (int i = 0; i < fields; ++i) {
    const size_t end = text.find(':', at);
    if (end == std::string::npos) {
      error = "it has fewer fields than a " + kind + ": line";
      return false;
    }
    // Joined with ':' again, the form decodeRam splits. "-SC:075A:09:02:Lives: all" gives the code
    // "075A:09:02" and the name "Lives: all", switched off.
    code += (i ? ":" : "") + text.substr(at, end - at);
    at = end + 1;
  }
  if (!decodeCheat(code, cheat, error)) return false;
  // decodeCheat judges by shape alone, so a GG: line holding eight hex digits would pass as the
  // other device's code. For S: and SC: both comparisons hold only if the result is a RAM cheat.
  const bool kindMatches = (kind == "GG") == (cheat.kind == CheatKind::gameGenie) &&
                           (kind == "PAR") == (cheat.kind == CheatKind::proActionReplay);
  if (!kindMatches) {
    error = "its code is not a " + kind + " code";
    return false;
  }
  cheat.name = text.substr(at);
  while (!cheat.name.empty() && (cheat.name.back() == '\r' || cheat.name.back() == '\n'))
    cheat.name.pop_back();
  out = cheat;
  return true;
}
