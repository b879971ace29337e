// A shared block together with its checked descriptor: the view of the block
// that the command-line modes and the editor window work on. Data offsets are
// counted from the start of the block's data area.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "suite/block_descriptor.h"
#include "suite/block_file.h"
#include "suite/block_name.h"

class DescribedBlock {
 public:
  // Opens the block of that name and checks its descriptor; nothing (and
  // `error`) for a malformed name, a missing block or a bad descriptor.
  static std::unique_ptr<DescribedBlock> open(const std::string& name, std::string& error);

  const std::string& name() const { return file_->name(); }
  const BlockAddress& address() const { return address_; }
  const BlockDescriptor& descriptor() const { return descriptor_; }
  BlockFile& file() { return *file_; }

  // Reads the descriptor again, as another process may change it at any time.
  // When it no longer holds, the last good one stays, writing stops and
  // `error` says why.
  bool refresh(std::string& error);
  bool valid() const { return valid_; }

  // Reads declared data from `offset`; returns the bytes read, fewer at the
  // end of the declared data or of the block.
  size_t readData(uint64_t offset, std::span<uint8_t> out) const;
  bool writeData(uint64_t offset, uint8_t value, std::string& error);
  // The bytes of `count` tiles from tile `first`, zero where the block ends.
  void readTiles(int first, int count, std::span<uint8_t> out) const;
  // The 32 palette bytes behind the data, when the descriptor says they are there.
  std::optional<std::array<uint8_t, paletteBytes>> readPalette() const;

 private:
  DescribedBlock(std::unique_ptr<BlockFile> file, BlockAddress address)
      : file_(std::move(file)), address_(address) {}
  std::optional<BlockDescriptor> readCurrentDescriptor(std::string& error) const;

  std::unique_ptr<BlockFile> file_;
  BlockAddress address_;
  BlockDescriptor descriptor_;
  bool valid_ = true;
};
