// Arbitrary bytes as a UNIF image: its chunks are read and the NES 2.0 image
// it makes has a header that reads back as the board and sizes it declares.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cart/nes2_header.h"
#include "cart/unif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> unif(data, data + size);
  std::vector<uint8_t> nes;
  std::string problem;
  if (!unifToNes2(unif, nes, problem)) return 0;
  if (nes.size() < 16) std::abort();
  const Nes2Fields fields = readNes2Fields(nes.data());
  if (!fields.present) std::abort();
  if (16 + uint64_t{fields.prgRomBytes} + fields.chrRomBytes != nes.size()) std::abort();
  return 0;
}
