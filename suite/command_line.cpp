/*
 * Sorts the program's arguments into an Invocation and carries out the dump and poke modes. Both
 * modes open the block through DescribedBlock, which checks the name and the descriptor, and
 * return 0 on success or 1 after one line on `err`. An Invocation starts out as a usage error, and
 * parseArguments changes that only when the arguments suffice for a mode.
 */
#include "suite/command_line.h"

#include <ostream>

#include "suite/block_holder.h"
#include "suite/described_block.h"
#include "suite/hex_format.h"

const char* const usageText =
    "usage: quillmerehold BLOCKNAME                   open the block in the editor window\n"
    "       quillmerehold --dump BLOCKNAME            print its descriptor and data\n"
    "       quillmerehold --poke BLOCKNAME OFFSET VALUE\n"
    "                                                 write one byte of its data\n"
    "BLOCKNAME reads \"quillmerehold WWWWWWWWNN\" (emulator window, block number);\n"
    "OFFSET and VALUE are decimal, or hexadecimal after 0x or $.\n";

namespace {

std::string joined(std::vector<std::string>::const_iterator first,
                   std::vector<std::string>::const_iterator last) {
  std::string text;
  for (auto word = first; word != last; ++word) text += (text.empty() ? "" : " ") + *word;
  return text;
}

// Returns the failing exit status, so a caller can report and leave in one statement.
int fail(std::ostream& err, const std::string& what) {
  err << "quillmerehold: " << what << '\n';
  return 1;
}

const char* const numberForms = "decimal, or hexadecimal after 0x or $";

void printDescriptor(const DescribedBlock& block, std::ostream& out) {
  const BlockDescriptor& d = block.descriptor();
  out << "block: " << block.name() << '\n'
      << "kind: " << kindText(d.kind) << '\n'
      << "name: " << d.name << '\n'
      << "declared size: " << d.declaredSize << '\n';
  // The fields below are filled for tile blocks only.
  if (d.kind != BlockKind::nesTile) return;
  // The palette mode is converted to int because a stream prints a uint8_t as a character.
  out << "tile count: " << d.tileCount << '\n'
      << "tile data offset: " << d.tileDataOffset << '\n'
      << "palette mode: " << int{d.paletteMode} << '\n';
  // The palette line is left out when the descriptor promises no palette or it cannot be read.
  if (auto palette = block.readPalette()) {
    out << "palette:";
    for (uint8_t entry : *palette) out << ' ' << hexAddress(entry, 2);
    out << '\n';
  }
}

}  // namespace

Invocation parseArguments(const std::vector<std::string>& arguments) {
  Invocation call;
  if (arguments.empty()) return call;
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h") {
    call.mode = Invocation::Mode::help;
  } else if (first == "--dump") {
    call.blockName = joined(arguments.begin() + 1, arguments.end());
    // With no name after it, --dump stays a usage error.
    if (!call.blockName.empty()) call.mode = Invocation::Mode::dump;
  } else if (first == "--poke") {
    // Four is the least: the option, one word of name, the offset and the value. The last two are
    // taken from the end, since an unquoted name spans two words: in --poke quillmerehold
    // 0001A2B300 0x10 255 the name is words 1 and 2, the offset 0x10 and the value 255.
    if (arguments.size() >= 4) {
      call.mode = Invocation::Mode::poke;
      call.blockName = joined(arguments.begin() + 1, arguments.end() - 2);
      call.offset = arguments[arguments.size() - 2];
      call.value = arguments.back();
    }
  } else if (!first.starts_with("-")) {
    call.mode = Invocation::Mode::editor;
    call.blockName = joined(arguments.begin(), arguments.end());
  }
  return call;
}

int runDump(const std::string& blockName, std::ostream& out, std::ostream& err) {
  std::string error;
  std::unique_ptr<DescribedBlock> block = DescribedBlock::open(blockName, error);
  if (!block) return fail(err, error);
  printDescriptor(*block, out);
  const uint32_t size = block->descriptor().declaredSize;
  // The width comes from the whole size, not from each offset, so all rows line up.
  const int digits = addressDigits(size);
  uint8_t row[bytesPerRow];
  // The offset has 64 bits because a 32-bit one could wrap to 0 near the largest declared size and
  // never end the loop.
  for (uint64_t offset = 0; offset < size; offset += bytesPerRow) {
    size_t got = block->readData(offset, row);
    out << hexRow(offset, digits, std::span(row, got)) << '\n';
    // Only the last row may be short, by what the declared size leaves: with 40 bytes in rows of
    // 16, the row at 32 must bring 8. Fewer means that the block no longer holds its declared
    // data; the bytes that did arrive are already printed.
    if (got < std::min<uint64_t>(bytesPerRow, size - offset))
      return fail(err, "the block shrank while it was being read");
  }
  // A stream keeps its error state, so one test here covers the failures it met in any earlier
  // row.
  return out.good() ? 0 : fail(err, "the output could not be written");
}

int runPoke(const std::string& blockName, const std::string& offset, const std::string& value,
            std::ostream& err) {
  // Both numbers are parsed before the block is opened, so a mistyped argument is reported without
  // touching it.
  std::optional<uint32_t> where = parseNumber(offset);
  if (!where) return fail(err, "offset \"" + offset + "\" is not a number (" + numberForms + ")");
  std::optional<uint32_t> byte = parseNumber(value);
  // 255 passes and 256 does not, so the cast to a byte below loses nothing.
  if (!byte || *byte > 255)
    return fail(err, "value \"" + value + "\" is not a byte value 0-255 (" + numberForms + ")");
  std::string error;
  std::unique_ptr<DescribedBlock> block = DescribedBlock::open(blockName, error);
  if (!block) return fail(err, error);
  // Opening proves only that the block exists, and it can outlive its emulator, so the holder is
  // asked separately before the write.
  if (!blockHolderRuns(blockName))
    return fail(err, "the emulator that made \"" + blockName +
                         "\" has ended; nothing is written into the block it left behind");
  if (!block->writeData(*where, static_cast<uint8_t>(*byte), error)) return fail(err, error);
  return 0;
}
