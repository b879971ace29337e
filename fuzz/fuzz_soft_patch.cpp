// Arbitrary bytes as an IPS, BPS or UPS patch applied to a small image. The
// checksums a BPS or UPS patch closes with are set to what they must be for
// this image, so the actions behind them are reached too.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cart/soft_patch.h"

namespace {

std::vector<uint8_t> sourceImage() {
  std::vector<uint8_t> image(64);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 + 5);
  return image;
}

uint32_t crcOf(const uint8_t* data, size_t size) {
  return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

void putLittle(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> source = sourceImage();
  std::vector<uint8_t> patch(data, data + size);
  const PatchFormat format = patchFormatOf(patch);
  if ((format == PatchFormat::bps || format == PatchFormat::ups) && patch.size() >= 16) {
    uint8_t* end = patch.data() + patch.size();
    putLittle(end - 12, crcOf(source.data(), source.size()));
    putLittle(end - 4, crcOf(patch.data(), patch.size() - 4));
  }
  std::vector<uint8_t> image = source;
  std::string error;
  if (!applyPatch(patch, image, error) && image != source) __builtin_trap();
  return 0;
}
