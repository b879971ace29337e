/*
 * Writes the three patch formats byte by byte into a growing vector. BPS and UPS share the
 * variable-length numbers and the closing checksums, while IPS uses fixed big-endian fields and
 * has no checksum.
 */
#include "tests/support/patch_builders.h"

#include <zlib.h>

#include <algorithm>

namespace {

void put(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

void bigEndian(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Seven bits a byte, lowest first, with the top bit marking the last byte. Taking 1 off after each
// further byte leaves every value a single encoding: 300 gives 2C, then 2 - 1 = 1, so 81; 128
// gives 00 80.
void number(Bytes& out, uint64_t value) {
  for (;;) {
    const uint8_t x = value & 0x7F;
    value >>= 7;
    if (value == 0) {
      out.push_back(0x80 | x);
      return;
    }
    out.push_back(x);
    value -= 1;
  }
}

void little32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The order matters: the last checksum covers the whole patch so far, including the two checksums
// before it.
void close(Bytes& patch, const Bytes& source, const Bytes& target) {
  little32(patch, crc32Of(source));
  little32(patch, crc32Of(target));
  little32(patch, crc32Of(patch));
}

}  // namespace

uint32_t crc32Of(const Bytes& bytes) {
  return static_cast<uint32_t>(
      crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

Bytes ipsPatch(const std::vector<IpsRecord>& records, int64_t truncateTo) {
  Bytes out;
  put(out, "PATCH");
  for (const IpsRecord& record : records) {
    bigEndian(out, record.offset, 3);
    // A size of zero marks a run, followed by its count and fill byte. Sizes have two bytes, so a
    // record holds at most 65535 bytes.
    if (record.bytes.empty()) {
      bigEndian(out, 0, 2);
      bigEndian(out, record.count, 2);
      out.push_back(record.fill);
    } else {
      bigEndian(out, static_cast<uint32_t>(record.bytes.size()), 2);
      out.insert(out.end(), record.bytes.begin(), record.bytes.end());
    }
  }
  put(out, "EOF");
  if (truncateTo >= 0) bigEndian(out, static_cast<uint32_t>(truncateTo), 3);
  return out;
}

Bytes bpsPatch(const Bytes& source, const Bytes& target, const std::vector<BpsAction>& actions) {
  Bytes out;
  put(out, "BPS1");
  number(out, source.size());
  number(out, target.size());
  number(out, 0);  // no metadata
  for (const BpsAction& action : actions) {
    // The length must be at least 1, as it is stored less one. A targetCopy of 4 gives 3 << 2 | 3
    // = 15, written as 8F.
    number(out, (action.length - 1) << 2 | action.kind);
    if (action.kind == BpsAction::targetRead)
      out.insert(out.end(), action.bytes.begin(), action.bytes.end());
    if (action.kind == BpsAction::sourceCopy || action.kind == BpsAction::targetCopy) {
      const uint64_t magnitude = static_cast<uint64_t>(std::abs(action.relative));
      // The sign goes into bit 0: a step of -3 gives 3 << 1 | 1 = 7.
      number(out, magnitude << 1 | (action.relative < 0 ? 1 : 0));
    }
  }
  close(out, source, target);
  return out;
}

Bytes upsPatch(const Bytes& source, const Bytes& target) {
  Bytes out;
  put(out, "UPS1");
  number(out, source.size());
  number(out, target.size());
  const size_t length = std::max(source.size(), target.size());
  auto at = [](const Bytes& bytes, size_t i) -> uint8_t { return i < bytes.size() ? bytes[i] : 0; };
  size_t last = 0;
  for (size_t i = 0; i < length;) {
    if (at(source, i) == at(target, i)) {
      ++i;
      continue;
    }
    number(out, i - last);
    while (i < length && at(source, i) != at(target, i)) {
      out.push_back(at(source, i) ^ at(target, i));
      ++i;
    }
    // The zero ends the hunk and also stands for the equal byte at i, so the next distance counts
    // from the byte after it. With differences at 5, 6 and 10, the distances are 5 and then 10 - 8
    // = 2.
    out.push_back(0);
    last = ++i;
  }
  close(out, source, target);
  return out;
}
