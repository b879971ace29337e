// One NTSC frame of a busy tune: both pulses (one sweeping), the triangle, noise
// and a looping DMC sample, with register writes during the frame, brought up
// to date once per scanline as the frame scheduler does, then the frame closed
// and its samples read.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "apu/apu.h"
#include "apu/apu_channels.h"
#include "apu/sample_buffer.h"

namespace {

uint8_t benchSample[4096];

uint8_t benchFetch(void*, uint16_t address) { return benchSample[address & 0x0FFF]; }

void startBusyTune() {
  initApu();
  apuState.dmc.reader = benchFetch;
  uint32_t seed = 99;
  for (uint8_t& b : benchSample) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  const uint8_t writes[][2] = {{0x15, 0x1F}, {0x00, 0xBF}, {0x01, 0x00}, {0x02, 0xFD},
                               {0x03, 0x00},  // pulse 1 440 Hz
                               {0x04, 0x7C}, {0x05, 0x00}, {0x06, 0x52}, {0x07, 0x01},  // pulse 2
                               {0x08, 0xFF}, {0x0A, 0x7E}, {0x0B, 0x00},                // triangle
                               {0x0C, 0x3A}, {0x0E, 0x04}, {0x0F, 0x00},                // noise
                               {0x10, 0x4E}, {0x12, 0x00}, {0x13, 0xFF},  // DMC, looping
                               {0x17, 0x00}};
  for (const auto& w : writes) apuWriteRegister(0, static_cast<uint16_t>(0x4000 + w[0]), w[1]);
}

void BM_ApuBusyFrame(benchmark::State& state) {
  startBusyTune();
  int16_t out[1024];
  uint8_t note = 0;
  for (auto _ : state) {
    int32_t time = 0;
    for (int line = 0; line < 262; ++line) {
      time += 113 + (line % 3 == 0 ? 1 : 0);
      if (line % 16 == 0) {
        apuWriteRegister(time, 0x4002, static_cast<uint8_t>(0x80 + (note++ & 0x3F)));
        apuWriteRegister(time, 0x4006, static_cast<uint8_t>(0x30 + (note & 0x7F)));
        apuWriteRegister(time, 0x400A, static_cast<uint8_t>(0x40 + (note & 0x1F)));
      }
      apuRunUntil(time);
    }
    benchmark::DoNotOptimize(apuReadStatus(time));
    apuEndFrame(time);
    sampleBufferEndFrame(time);
    benchmark::DoNotOptimize(sampleBuffer.readSamples(out, 1024, false));
    if (!(apuReadStatus(0) & 0x1F)) startBusyTune();
  }
}
BENCHMARK(BM_ApuBusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
