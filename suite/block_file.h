// A shared block opened by its name. Reads and writes go through the block's
// file descriptor and are bounded by the block's size at that moment, so a
// block shrunk or released by another process never makes an access fault.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class BlockFile {
 public:
  // The existing block of that name, for reading and writing; nothing (and
  // `error`) when there is none or it is not this user's.
  static std::unique_ptr<BlockFile> open(const std::string& name, std::string& error);
  ~BlockFile();
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  const std::string& name() const { return name_; }
  uint64_t size() const;
  // Fills `out` from `offset`; returns the bytes read, fewer at the block's end.
  size_t read(uint64_t offset, std::span<uint8_t> out) const;
  // False when the offset lies past the block's end.
  bool write(uint64_t offset, uint8_t value);
  // Whether the name still refers to this block: false once its owner
  // released it, or replaced it by a new block of the same name.
  bool stillNamed() const;

 private:
  BlockFile(int fd, std::string name, dev_t device, ino_t inode)
      : fd_(fd), name_(std::move(name)), device_(device), inode_(inode) {}

  int fd_;
  std::string name_;
  dev_t device_;
  ino_t inode_;
};
