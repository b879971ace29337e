/*
 * Turns a UNIF image in memory into an NES 2.0 one: a 16-byte header, then PRG ROM, then CHR ROM.
 * readChunks walks the tagged chunks and collects the board name, ROM pieces and settings in
 * UnifContents. unifToNes2 then looks the board up to get a mapper number, joins the pieces into
 * whole banks and writes the header. `nes` is filled only after every check has passed; on failure
 * it is left alone and `problem` says why.
 */
#include "cart/unif.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr size_t unifHeaderBytes = 32;
// A four-character tag and a 32-bit length that does not count these eight bytes.
constexpr size_t chunkHeaderBytes = 8;
// Larger images are no cartridge; the loader refuses what it cannot place.
constexpr uint64_t largestRom = 32u << 20;

// UNIF board names and the mapper numbers of those boards.
const UnifBoard unifBoards[] = {
    {"NROM", 0, 0},           {"NROM-128", 0, 0},       {"NROM-256", 0, 0},
    {"RROM", 0, 0},           {"RROM-128", 0, 0},       {"SAROM", 1, 0},
    {"SBROM", 1, 0},          {"SCROM", 1, 0},          {"SEROM", 1, 0},
    {"SFROM", 1, 0},          {"SGROM", 1, 0},          {"SHROM", 1, 0},
    {"SJROM", 1, 0},          {"SKROM", 1, 0},          {"SLROM", 1, 0},
    {"SL1ROM", 1, 0},         {"SNROM", 1, 0},          {"SOROM", 1, 0},
    {"SUROM", 1, 0},          {"SXROM", 1, 0},          {"SVROM", 1, 0},
    {"UNROM", 2, 0},          {"UOROM", 2, 0},          {"CNROM", 3, 0},
    {"TBROM", 4, 0},          {"TEROM", 4, 0},          {"TFROM", 4, 0},
    {"TGROM", 4, 0},          {"TKROM", 4, 0},          {"TLROM", 4, 0},
    {"TL1ROM", 4, 0},         {"TNROM", 4, 0},          {"TSROM", 4, 0},
    {"TVROM", 4, 0},          {"TR1ROM", 4, 0},         {"HKROM", 4, 0},
    {"ELROM", 5, 0},          {"EKROM", 5, 0},          {"ETROM", 5, 0},
    {"EWROM", 5, 0},          {"AMROM", 7, 0},          {"ANROM", 7, 0},
    {"AN1ROM", 7, 0},         {"AOROM", 7, 0},          {"PNROM", 9, 0},
    {"PEEOROM", 9, 0},        {"FJROM", 10, 0},         {"FKROM", 10, 0},
    {"CPROM", 13, 0},         {"UNROM-512-8", 30, 0},   {"UNROM-512-16", 30, 0},
    {"UNROM-512-32", 30, 0},  {"BNROM", 34, 0},         {"GNROM", 66, 0},
    {"MHROM", 66, 0},         {"UN1ROM", 94, 0},        {"TLSROM", 118, 0},
    {"TKSROM", 118, 0},       {"TQROM", 119, 0},        {"DEROM", 206, 0},
    {"DE1ROM", 206, 0},       {"DRROM", 206, 0},        {"Sachen-8259A", 141, 0},
    {"Sachen-8259B", 138, 0}, {"Sachen-8259C", 139, 0}, {"Sachen-74LS374N", 150, 0},
    {"SA-0036", 149, 0},      {"SA-0037", 148, 0},      {"SA-72007", 145, 0},
    {"TC-U01-1.5M", 147, 0},  {"SA-020A", 243, 0},      {"Action52", 228, 0},
    {"NTBROM", 68, 0},
};

// Little-endian: 00 40 00 00 is 16384. The top byte is widened to unsigned first, since shifting
// it as an int could reach the sign bit.
uint32_t wordAt(const uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// Tags have no terminating zero, so exactly four bytes are compared.
bool chunkIs(const uint8_t* tag, const char* name) { return std::memcmp(tag, name, 4) == 0; }

// The chunk's place among PRG0-PRGF or CHR0-CHRF, or -1.
int romIndex(const uint8_t* tag, const char* prefix) {
  if (std::memcmp(tag, prefix, 3) != 0) return -1;
  const char digit = static_cast<char>(tag[3]);
  // The last character is one uppercase hex digit: "PRGB" gives 11.
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// The -1 values mean that the image has no such chunk; unifToNes2 then uses the header's zero
// setting. ROM pieces are kept by their number, so their order in the file does not matter.
struct UnifContents {
  std::string board;
  std::vector<uint8_t> prg[16];
  std::vector<uint8_t> chr[16];
  int mirroring = -1;
  bool battery = false;
  int tv = -1;
};

bool readChunks(const std::vector<uint8_t>& unif, UnifContents& out, std::string& problem) {
  size_t at = unifHeaderBytes;
  while (at < unif.size()) {
    if (unif.size() - at < chunkHeaderBytes) {
      problem = "its last chunk is cut short";
      return false;
    }
    const uint8_t* tag = unif.data() + at;
    const uint32_t length = wordAt(tag + 4);
    at += chunkHeaderBytes;
    // `at` never passes the file's size, so comparing with what is left cannot wrap, whereas at +
    // length could where size_t has 32 bits.
    if (length > unif.size() - at) {
      problem = "a chunk runs past the end of the file";
      return false;
    }
    const uint8_t* data = unif.data() + at;
    if (chunkIs(tag, "MAPR")) {
      // The name may fill its chunk without a terminating zero, so the search for one stops at the
      // chunk's length.
      out.board.assign(reinterpret_cast<const char*>(data),
                       strnlen(reinterpret_cast<const char*>(data), length));
    } else if (chunkIs(tag, "MIRR") && length >= 1) {
      out.mirroring = data[0];
    } else if (chunkIs(tag, "BATR") && length >= 1) {
      out.battery = data[0] != 0;
    } else if (chunkIs(tag, "TVCI") && length >= 1) {
      out.tv = data[0];
    } else if (int k = romIndex(tag, "PRG"); k >= 0) {
      // A second chunk with the same number replaces the first.
      out.prg[k].assign(data, data + length);
    } else if (int c = romIndex(tag, "CHR"); c >= 0) {
      out.chr[c].assign(data, data + length);
    }
    // Chunks with other tags are passed over by their length and are no error.
    at += length;
  }
  return true;
}

std::string withoutPrefix(const std::string& name) {
  // At most one prefix is removed, and case matters: "NES-NROM-128" becomes "NROM-128", which must
  // then match a table name exactly.
  for (const char* prefix : {"NES-", "UNL-", "HVC-", "BTL-", "BMC-", "IREM-", "KONAMI-", "TENGEN-"})
    if (name.rfind(prefix, 0) == 0) return name.substr(std::strlen(prefix));
  return name;
}

// The chunks in order, each up to a whole number of `unit`-byte banks.
std::vector<uint8_t> joined(const std::vector<uint8_t> (&chunks)[16], size_t unit) {
  // Missing numbers add nothing, so the chunks after a gap move up against those before it.
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& chunk : chunks)
    all.insert(all.end(), chunk.begin(), chunk.end());
  // 20000 bytes in 16384-byte banks grow to 32768, padded with 0xFF. An empty ROM stays empty,
  // which the caller needs to tell that there is none.
  if (all.size() % unit) all.resize((all.size() / unit + 1) * unit, 0xFF);
  return all;
}

}  // namespace

bool isUnifImage(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "UNIF", 4) == 0;
}

// The result points into the constant table: it stays valid for the whole run and is not the
// caller's to free.
const UnifBoard* unifBoardNamed(const std::string& name) {
  const std::string bare = withoutPrefix(name);
  for (const UnifBoard& board : unifBoards)
    if (bare == board.name) return &board;
  return nullptr;
}

bool unifToNes2(const std::vector<uint8_t>& unif, std::vector<uint8_t>& nes, std::string& problem) {
  if (!isUnifImage(unif) || unif.size() < unifHeaderBytes) {
    problem = "it is no UNIF image";
    return false;
  }
  UnifContents contents;
  if (!readChunks(unif, contents, problem)) return false;
  if (contents.board.empty()) {
    problem = "it names no board";
    return false;
  }
  const UnifBoard* board = unifBoardNamed(contents.board);
  if (!board) {
    problem = "its board \"" + contents.board + "\" is not known";
    return false;
  }
  const std::vector<uint8_t> prg = joined(contents.prg, 16384);
  const std::vector<uint8_t> chr = joined(contents.chr, 8192);
  if (prg.empty()) {
    problem = "it holds no PRG ROM";
    return false;
  }
  if (prg.size() > largestRom || chr.size() > largestRom) {
    problem = "its ROM is larger than any cartridge";
    return false;
  }
  const size_t prgBanks = prg.size() / 16384, chrBanks = chr.size() / 8192;
  uint8_t header[16] = {'N', 'E', 'S', 0x1A};
  // Only the low eight bits of the count fit here; the bits above go into the low nibble of byte
  // 9. 4 MB of PRG ROM is 256 banks, so 0 here and 1 there.
  header[4] = static_cast<uint8_t>(prgBanks);
  header[5] = static_cast<uint8_t>(chrBanks);
  // Chunk value 1 sets the mirroring bit and 4 the four-screen bit. Other values, or no chunk,
  // leave both clear.
  const uint8_t mirroring = contents.mirroring == 1 ? 0x01 : contents.mirroring == 4 ? 0x08 : 0;
  header[6] =
      static_cast<uint8_t>((board->mapper & 0x0F) << 4 | (contents.battery ? 2 : 0) | mirroring);
  // The mapper number is split by nibble: 118 (0x76) puts 6 in the top half of byte 6 and 7 in the
  // top half here. The 0x08 is the mark isNes2Header looks for; without it bytes 8-15 would not be
  // read as NES 2.0 fields.
  header[7] = static_cast<uint8_t>((board->mapper & 0xF0) | 0x08);
  header[8] = static_cast<uint8_t>(board->submapper << 4 | (board->mapper >> 8));
  header[9] = static_cast<uint8_t>((chrBanks >> 8) << 4 | (prgBanks >> 8));
  // 8 KB of work RAM, kept by a battery when there is one; 8 KB of CHR RAM
  // when there is no CHR ROM.
  header[10] = contents.battery ? 0x70 : 0x07;
  // A size nibble n means 64 << n bytes, so 7 gives 8192. In byte 10 the low nibble is plain RAM
  // and the high one battery-backed.
  header[11] = chr.empty() ? 0x07 : 0x00;
  // 1 is PAL and 2 is multiple regions, as in Nes2Timing; anything else becomes NTSC.
  header[12] = contents.tv == 1 ? 1 : contents.tv == 2 ? 2 : 0;
  nes.assign(std::begin(header), std::end(header));
  nes.insert(nes.end(), prg.begin(), prg.end());
  nes.insert(nes.end(), chr.begin(), chr.end());
  return true;
}
