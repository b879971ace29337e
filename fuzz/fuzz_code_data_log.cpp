// Any bytes as a code/data log file (.cdl) for an image of the PRG and CHR
// sizes the first four bytes choose: it is taken only at one of the two sizes
// the form allows, and what is taken has the image's sizes and only the
// marks the form knows.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/code_data_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const size_t prgBytes = (data[0] | data[1] << 8) % 4096;
  const size_t chrBytes = (data[2] | data[3] << 8) % 4096;
  const std::vector<uint8_t> bytes(data + 4, data + size);
  CodeDataMarks marks;
  std::string error;
  const bool taken = parseCodeDataLog(bytes, prgBytes, chrBytes, marks, error);
  if (taken != (bytes.size() == prgBytes || bytes.size() == prgBytes + chrBytes)) std::abort();
  if (!taken) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (marks.prg.size() != prgBytes || marks.chr.size() != chrBytes) std::abort();
  for (uint8_t byte : marks.prg)
    if (byte & 0x80) std::abort();
  for (uint8_t byte : marks.chr)
    if (byte & ~0x03) std::abort();
  return 0;
}
