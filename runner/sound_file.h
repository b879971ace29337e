// The sample stream of the run as a WAV file (16-bit mono 44100 Hz PCM),
// written as the run goes. A regular file gets its sizes at the end; a pipe or
// device, which cannot be rewound, gets the largest sizes, as streams do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/output_file.h"

// The most sample bytes the 32-bit sizes of a WAV header can describe.
constexpr uint64_t largestWavDataBytes = 0xFFFFFFFFull - 36;

class WavFile {
 public:
  explicit WavFile(const std::string& path, uint64_t largestDataBytes = largestWavDataBytes);

  bool isOpen() const { return out_.isOpen() && problem_.empty(); }
  // Appends the samples; false, with nothing more written, once they do not fit.
  bool append(const int16_t* samples, size_t count);
  // Puts the sizes in the header and the file in place.
  bool finish();
  const std::string& problem() const { return problem_.empty() ? out_.problem() : problem_; }

 private:
  bool writeHeader(uint32_t dataBytes);

  OutputFile out_;
  uint64_t largest_;
  uint64_t dataBytes_ = 0;
  std::vector<uint8_t> buffer_;  // one frame's samples, little-endian
  std::string problem_;
};
