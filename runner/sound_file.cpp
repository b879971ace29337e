/*
 * Builds a whole mono WAV file in memory, a 44-byte header followed by the samples, and then
 * writes it in one go. The put helpers append numbers low byte first, as RIFF requires.
 */
#include "runner/sound_file.h"

#include "core/replacement_file.h"

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool writeWav(const std::string& path, const std::vector<int16_t>& samples) {
  constexpr uint32_t rate = 44100;
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> bytes;
  bytes.reserve(44 + dataBytes);
  putTag(bytes, "RIFF");
  // The RIFF size leaves out its own 8-byte start: 44 - 8 = 36, plus the samples.
  put32(bytes, 36 + dataBytes);
  putTag(bytes, "WAVE");
  putTag(bytes, "fmt ");
  put32(bytes, 16);
  put16(bytes, 1);  // PCM
  put16(bytes, 1);  // mono
  put32(bytes, rate);
  put32(bytes, rate * 2);  // bytes per second
  put16(bytes, 2);         // bytes per sample frame
  put16(bytes, 16);        // bits per sample
  putTag(bytes, "data");
  put32(bytes, dataBytes);
  // The cast keeps the bit pattern, so -2 becomes 0xFFFE and is stored as FE FF.
  for (int16_t sample : samples) put16(bytes, static_cast<uint16_t>(sample));

  ReplacementFile out(path);
  return out.write(bytes.data(), bytes.size()) && out.commit();
}
