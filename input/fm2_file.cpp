/*
 * Turns FM2 text into a PadMovie and a PadMovie back into text. parseFm2 goes line by line: a line
 * that begins with '|' becomes a frame through inputLine, any other non-empty line goes to
 * headerLine, which fills movie fields and also keeps the pair in header. The port settings are
 * judged last, from that collected header. fm2Text goes the other way, with the version and port
 * values parseFm2 accepts and one fm2FrameLine for each frame.
 */
#include "input/fm2_file.h"

#include <nettle/base64.h>
#include <nettle/md5.h>

#include <cstdio>
#include <random>
#include <sstream>

namespace {

// The field's letters, from bit 7 (Right) down to bit 0 (A).
constexpr char buttonLetters[] = "RLDUTSBA";
constexpr long long mostFrames = largestMovieFrames;

// Takes digits only, so a sign or a space is refused, and the limit of 12 digits keeps std::stoll
// from throwing on overflow. When the range check fails, out has already been written.
bool parseNumber(const std::string& text, long long low, long long high, long long& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 12)
    return false;
  out = std::stoll(text);
  return out >= low && out <= high;
}

// A gamepad field: eight places, a button held where the place is neither
// '.' nor ' '.
bool padField(const std::string& field, uint8_t& held) {
  if (field.size() != 8) return false;
  held = 0;
  // Place 0 is bit 7 and place 7 is bit 0, so "R......A" gives 0x80 | 0x01 = 0x81.
  for (int i = 0; i < 8; ++i)
    if (field[i] != '.' && field[i] != ' ') held |= static_cast<uint8_t>(1 << (7 - i));
  return true;
}

// Gives the texts between bars, empty ones too: "|0|R.......|........||" yields "0", "R.......",
// "........" and "". Text after the last bar is dropped, since a field counts only once its
// closing bar is found.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 1;  // after the first '|'
  while (at <= line.size()) {
    const size_t end = line.find('|', at);
    if (end == std::string::npos) break;
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

// Only two gamepads (or no device) in ports 0 and 1, and nothing in port 2.
bool portsWeCanPlay(const Fm2Header& header, std::string& error) {
  for (const auto& [key, value] : header) {
    const bool gamepadPort = key == "port0" || key == "port1";
    if ((gamepadPort && value != "0" && value != "1") || (key == "port2" && value != "0") ||
        (key == "fourscore" && value != "0")) {
      error = "the movie uses " + key + " " + value + ": only gamepads in ports 0 and 1 are played";
      return false;
    }
  }
  return true;
}

bool headerLine(const std::string& line, int number, PadMovie& movie, Fm2Header& header,
                std::string& error) {
  const size_t space = line.find(' ');
  const std::string key = line.substr(0, space);
  const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
  auto fail = [&](const std::string& why) {
    error = "FM2 line " + std::to_string(number) + ": " + why;
    return false;
  };
  long long number64 = 0;
  if (key == "version" && value != "3") return fail("version " + value + " (only 3 is read)");
  if (key == "binary" && value != "0") return fail("the binary input log is not read");
  if (key == "savestate") return fail("the movie starts from a saved state, not a power-on");
  if (key == "palFlag") movie.pal = value == "1";
  // A count that does not parse is passed over, not refused, and movie.rerecords then keeps its
  // default.
  if (key == "rerecordCount" && parseNumber(value, 0, mostFrames * 100, number64))
    movie.rerecords = number64;
  if (key == "romChecksum") movie.romChecksum = value;
  header.emplace_back(key, value);
  return true;
}

bool inputLine(const std::string& line, int number, PadMovie& movie, std::string& error) {
  const std::vector<std::string> fields = fieldsOf(line);
  MovieFrame frame;
  long long commands = 0;
  auto fail = [&](const std::string& why) {
    error = "FM2 line " + std::to_string(number) + ": " + why;
    return false;
  };
  if (fields.size() < 3) return fail("an input line is |commands|pad 1|pad 2|port 2|");
  if (!parseNumber(fields[0], 0, 255, commands)) return fail("bad commands " + fields[0]);
  // An empty pad field is accepted and leaves that pad as MovieFrame starts it.
  for (int pad = 0; pad < 2; ++pad)
    if (!fields[1 + pad].empty() && !padField(fields[1 + pad], frame.held[pad]))
      return fail("pad " + std::to_string(pad + 1) + " \"" + fields[1 + pad] +
                  "\" is not 8 places RLDUTSBA");
  // Bits other than the two resets are dropped: commands 5 is kept as 1.
  frame.commands = static_cast<uint8_t>(commands & (movieSoftReset | moviePower));
  if (movie.frames.size() >= static_cast<size_t>(mostFrames)) return fail("too many frames");
  movie.frames.push_back(frame);
  return true;
}

std::string hexCrc(uint32_t crc) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", crc);
  return text;
}

}  // namespace

bool parseFm2(const std::string& text, PadMovie& movie, Fm2Header& header, std::string& error) {
  // Both outputs start empty, so nothing of an earlier movie remains in them.
  movie = PadMovie{};
  header.clear();
  std::istringstream lines(text);
  std::string line;
  bool versionSeen = false;
  // Blank lines are counted too, so an error names the line's true place in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    // getline leaves the '\r' of a CRLF file in place; with it the version value would be "3\r"
    // and be refused.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (line[0] == '|') {
      if (!inputLine(line, number, movie, error)) return false;
      continue;
    }
    if (!headerLine(line, number, movie, header, error)) return false;
    versionSeen = versionSeen || line.rfind("version ", 0) == 0;
    // Our own export ends its header with the picture the movie ends on.
    unsigned crc = 0, frames = 0;
    // Both numbers must match before the CRC is taken, but the frame count is not kept.
    if (std::sscanf(line.c_str(), "comment Orvandine: last picture CRC-32 %8x after %u frames",
                    &crc, &frames) == 2)
      movie.lastPictureCrc = crc;
    // The last letter tells the two apart, 't' for exact and 'c' for classic; with neither line
    // exactTiming stays unset.
    if (line == "comment Orvandine: timing exact" || line == "comment Orvandine: timing classic")
      movie.exactTiming = line.back() == 't';
  }
  if (!versionSeen) {
    error = "the FM2 movie has no \"version 3\" line";
    return false;
  }
  return portsWeCanPlay(header, error);
}

std::string fm2FrameLine(const MovieFrame& frame) {
  std::string line = "|" + std::to_string(frame.commands) + "|";
  for (int pad = 0; pad < 2; ++pad) {
    // Bit 7 is written first, the reverse of padField: held 0x81 becomes "R......A".
    for (int i = 0; i < 8; ++i) line += (frame.held[pad] >> (7 - i)) & 1 ? buttonLetters[i] : '.';
    line += '|';
  }
  return line + "|\n";
}

std::string fm2Text(const PadMovie& movie, const Fm2Facts& facts) {
  std::string text = "version 3\nemuVersion 10000\nrerecordCount " +
                     std::to_string(movie.rerecords) + "\npalFlag " + (movie.pal ? "1" : "0") +
                     "\nromFilename " + facts.romFilename + "\nromChecksum " + facts.romChecksum +
                     "\nguid " + facts.guid +
                     "\nfourscore 0\nmicrophone 0\nport0 1\nport1 1\nport2 0\n";
  // The wording of these comments must stay in step with what parseFm2 matches, or an exported
  // movie loses its timing model and CRC when read back.
  if (movie.exactTiming)
    text += std::string("comment Orvandine: timing ") + (*movie.exactTiming ? "exact" : "classic") +
            "\n";
  if (movie.lastPictureCrc)
    text += "comment Orvandine: last picture CRC-32 " + hexCrc(*movie.lastPictureCrc) + " after " +
            std::to_string(movie.frames.size()) + " frames\n";
  for (const MovieFrame& frame : movie.frames) text += fm2FrameLine(frame);
  return text;
}

std::string fm2Checksum(const uint8_t* first, size_t firstBytes, const uint8_t* second,
                        size_t secondBytes) {
  md5_ctx context;
  md5_init(&context);
  // Both ranges go into one digest as if joined, so their order matters. An absent or empty range
  // adds nothing.
  if (first && firstBytes) md5_update(&context, firstBytes, first);
  if (second && secondBytes) md5_update(&context, secondBytes, second);
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&context, sizeof digest, digest);
  // The 16 digest bytes make 24 base64 characters. base64_encode_raw writes no terminator, so the
  // extra zeroed char ends the string.
  char encoded[BASE64_ENCODE_RAW_LENGTH(MD5_DIGEST_SIZE) + 1] = {};
  base64_encode_raw(encoded, sizeof digest, digest);
  return std::string("base64:") + encoded;
}

std::string newFm2Guid() {
  std::random_device source;
  std::uniform_int_distribution<int> digit(0, 15);
  std::string guid;
  for (int i = 0; i < 32; ++i) {
    // Dashes before digits 8, 12, 16 and 20 give groups of 8, 4, 4, 4 and 12.
    if (i == 8 || i == 12 || i == 16 || i == 20) guid += '-';
    guid += "0123456789ABCDEF"[digit(source)];
  }
  return guid;
}
