// Cheat codes in the three forms players trade, and the lines of a .cht file.
//   Game Genie: 6 letters (address, value) or 8 letters (with a compare
//     byte) from A P Z L G I T Y E O X U K S V N; it changes what the CPU
//     reads from $8000-$FFFF, as the device does.
//   Pro Action Replay: 8 hexadecimal digits 00AAAAVV, a RAM byte held at VV.
//   RAM cheats: AAAA:VV, or AAAA:VV:CC to write only while the byte holds CC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class CheatKind { ram, gameGenie, proActionReplay };

struct Cheat {
  CheatKind kind = CheatKind::ram;
  uint16_t address = 0;
  uint8_t value = 0;
  std::optional<uint8_t> compare;
  std::string code;  // the letters or digits as given, for the two devices' codes
  std::string name;
  bool enabled = true;

  bool operator==(const Cheat&) const = default;
};

// Decodes a code of any of the three forms (spaces and dashes between the
// letters are allowed). False with `error` naming the wrong letter or digit.
bool decodeCheat(const std::string& text, Cheat& out, std::string& error);
// What a code decoded to: "Game Genie: address $8C05, value $A5, compare $AB".
std::string describeCheat(const Cheat& cheat);
// The Game Genie letters of a substitution (8 with a compare byte).
std::string gameGenieCode(uint16_t address, uint8_t value, std::optional<uint8_t> compare);
// The code as the user may type it again: letters, digits or AAAA:VV[:CC].
std::string cheatCodeText(const Cheat& cheat);

// A .cht line: S:ADDR:VAL:name, SC:ADDR:VAL:CMP:name, GG:CODE:name or
// PAR:CODE:name; a leading '-' marks a cheat that is off.
std::string cheatFileLine(const Cheat& cheat);
// False with `error` set for a line that is none of those forms.
bool parseCheatFileLine(const std::string& line, Cheat& out, std::string& error);
