// Soft patches built in memory for the tests: IPS records, BPS actions and
// UPS hunks, with the checksums the formats close with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

uint32_t crc32Of(const Bytes& bytes);

// ---- IPS ----
struct IpsRecord {
  uint32_t offset;
  Bytes bytes;  // empty: a run of `count` times `fill`
  uint16_t count = 0;
  uint8_t fill = 0;
};
Bytes ipsPatch(const std::vector<IpsRecord>& records, int64_t truncateTo = -1);

// ---- BPS ----
struct BpsAction {
  enum Kind { sourceRead, targetRead, sourceCopy, targetCopy } kind;
  uint64_t length;
  Bytes bytes;           // targetRead
  int64_t relative = 0;  // the copies: the step of their cursor
};
Bytes bpsPatch(const Bytes& source, const Bytes& target, const std::vector<BpsAction>& actions);

// ---- UPS: the XOR of source and target, hunk by hunk ----
Bytes upsPatch(const Bytes& source, const Bytes& target);
