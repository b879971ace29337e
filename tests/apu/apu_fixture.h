// The APU attached to the one sample buffer, NTSC timing, with a DMC reader
// over a test memory that logs every fetch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "apu/apu.h"
#include "apu/apu_channels.h"
#include "apu/sample_buffer.h"

class ApuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Publishes the frame up to `time` and returns its samples.
  std::vector<int16_t> endFrame(int32_t time);
  // Samples of the next `frames` NTSC-length frames.
  std::vector<int16_t> runFrames(int frames);
  // The level of a settled output with no leak: the bass filter off, the
  // kernel given time to settle.
  int settledLevel(int32_t time);
  static void write(int32_t time, uint16_t address, uint8_t value) {
    apuWriteRegister(time, address, value);
  }

  static uint8_t memory[0x10000];
  static std::vector<uint16_t> fetches;
  static uint8_t fetch(void* context, uint16_t address);
};

int peakToPeak(const std::vector<int16_t>& samples);
