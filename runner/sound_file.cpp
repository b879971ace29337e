/*
 * Encodes samples into a WAV stream while the run is still producing them. The constructor writes
 * a 44-byte header first, append puts each batch behind it and counts the bytes, and finish
 * returns to the start to write the real sizes before it commits the file. A failure stored in
 * problem_ makes isOpen false, so later appends and finish are refused too.
 */
#include "runner/sound_file.h"

#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t sampleRate = 44100;
constexpr uint32_t headerBytes = 44;

// Low byte first, as WAV needs on any host: 0x1234 goes out as 34 12.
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

WavFile::WavFile(const std::string& path, uint64_t largestDataBytes)
    : out_(path), largest_(largestDataBytes) {
  if (!out_.isOpen()) return;
  // A stream's sizes cannot be put right afterwards.
  const uint32_t dataBytes = out_.writesThrough() ? static_cast<uint32_t>(largestWavDataBytes) : 0;
  if (!writeHeader(dataBytes)) problem_ = out_.problem();
}

bool WavFile::writeHeader(uint32_t dataBytes) {
  std::vector<uint8_t> bytes;
  putTag(bytes, "RIFF");
  // The RIFF size leaves out its own tag and size field, 8 bytes. With the largest data size it
  // comes to exactly 0xFFFFFFFF.
  put32(bytes, headerBytes - 8 + dataBytes);
  putTag(bytes, "WAVE");
  putTag(bytes, "fmt ");
  put32(bytes, 16);
  put16(bytes, 1);  // PCM
  put16(bytes, 1);  // mono
  put32(bytes, sampleRate);
  put32(bytes, sampleRate * 2);  // bytes per second
  put16(bytes, 2);               // bytes per sample frame
  put16(bytes, 16);              // bits per sample
  putTag(bytes, "data");
  put32(bytes, dataBytes);
  return out_.write(bytes.data(), bytes.size());
}

bool WavFile::append(const int16_t* samples, size_t count) {
  if (!isOpen()) return false;
  // dataBytes_ never passes largest_, so the subtraction cannot wrap.
  if (count * 2 > largest_ - dataBytes_) {
    problem_ = "the sound is longer than the 4 GB a WAV file can hold";
    return false;
  }
  buffer_.clear();
  for (size_t i = 0; i < count; ++i) put16(buffer_, static_cast<uint16_t>(samples[i]));
  if (!out_.write(buffer_.data(), buffer_.size())) {
    problem_ = out_.problem();
    return false;
  }
  dataBytes_ += buffer_.size();
  return true;
}

bool WavFile::finish() {
  if (!isOpen()) return false;
  if (!out_.writesThrough() && (std::fseek(out_.file(), 0, SEEK_SET) != 0 ||
                                !writeHeader(static_cast<uint32_t>(dataBytes_)))) {
    problem_ = out_.problem().empty() ? "the file could not be rewound" : out_.problem();
    return false;
  }
  return out_.commit();
}
