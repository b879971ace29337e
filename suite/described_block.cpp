/*
 * Joins a block's file to a checked copy of its descriptor and turns data, tile and palette
 * requests into file positions. Opening parses the name, opens the file and checks the descriptor,
 * and hands out an object only when all three succeed. Reads and writes then rely on the kept
 * copy, which changes only in refresh, so a caller must refresh to notice a new size or layout.
 */
#include "suite/described_block.h"

#include <algorithm>

std::unique_ptr<DescribedBlock> DescribedBlock::open(const std::string& name, std::string& error) {
  std::optional<BlockAddress> address = parseBlockName(name);
  if (!address) {
    error = "\"" + name +
            "\" is not a block name: it must read \"quillmerehold \" followed by the emulator's "
            "window in 8 and the block number in 2 upper-case hexadecimal digits";
    return nullptr;
  }
  std::unique_ptr<BlockFile> file = BlockFile::open(name, error);
  if (!file) return nullptr;
  std::unique_ptr<DescribedBlock> block(new DescribedBlock(std::move(file), *address));
  std::optional<BlockDescriptor> descriptor = block->readCurrentDescriptor(error);
  if (!descriptor) {
    error = "the shared block \"" + name + "\" is not usable: " + error;
    return nullptr;
  }
  block->descriptor_ = *descriptor;
  return block;
}

std::optional<BlockDescriptor> DescribedBlock::readCurrentDescriptor(std::string& error) const {
  std::array<uint8_t, longestDescriptor> head{};
  uint64_t size = file_->size();
  // Only the bytes really read are passed on, so a block shorter than the longest descriptor is
  // judged by what it holds.
  size_t got = file_->read(0, head);
  return readDescriptor(std::span(head).first(got), size, error);
}

bool DescribedBlock::refresh(std::string& error) {
  std::optional<BlockDescriptor> current = readCurrentDescriptor(error);
  // A changed kind counts as invalid even if the new descriptor is sound. The flag is not final: a
  // later refresh that finds the old kind again allows writing once more.
  valid_ = current && current->kind == descriptor_.kind;
  if (valid_)
    descriptor_ = *current;
  else if (current)
    error = "the block now holds a different kind of data";
  return valid_;
}

size_t DescribedBlock::readData(uint64_t offset, std::span<uint8_t> out) const {
  // This test also keeps the subtraction below from wrapping. With 100 declared bytes, offset 96
  // and room for 16, 4 bytes are wanted.
  if (offset >= descriptor_.declaredSize) return 0;
  size_t wanted =
      static_cast<size_t>(std::min<uint64_t>(out.size(), descriptor_.declaredSize - offset));
  return file_->read(descriptor_.dataStart + offset, out.first(wanted));
}

bool DescribedBlock::writeData(uint64_t offset, uint8_t value, std::string& error) {
  if (!valid_) {
    error = "the block's descriptor is no longer valid; nothing is written";
    return false;
  }
  if (offset >= descriptor_.declaredSize) {
    error = "offset " + std::to_string(offset) + " lies outside the block's " +
            std::to_string(descriptor_.declaredSize) + " data bytes";
    return false;
  }
  if (!file_->write(descriptor_.dataStart + offset, value)) {
    error = "the block has shrunk; nothing is written";
    return false;
  }
  return true;
}

void DescribedBlock::readTiles(int first, int count, std::span<uint8_t> out) const {
  // Zeroing first lets the read below fall short without leaving old bytes. With 10 tiles, first 8
  // and count 4, two tiles are read and two stay zero.
  std::fill(out.begin(), out.end(), 0);
  int available = std::clamp(descriptor_.tileCount - first, 0, count);
  uint64_t start = descriptor_.tileDataStart() + uint64_t(first) * tileBytes;
  file_->read(start, out.first(std::min(out.size(), size_t(available) * tileBytes)));
}

std::optional<std::array<uint8_t, paletteBytes>> DescribedBlock::readPalette() const {
  // Nothing is returned only when the descriptor has no palette; the result of the read itself is
  // not passed on.
  if (!descriptor_.hasPalette()) return std::nullopt;
  std::array<uint8_t, paletteBytes> palette{};
  file_->read(descriptor_.paletteStart(), palette);
  return palette;
}
