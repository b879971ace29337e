// The APU as the rest of the machine reaches it.
#pragma once

#include <cstdint>

struct SampleBuffer;

void apuWriteRegister(int32_t time, uint16_t address, uint8_t value);
uint8_t apuReadStatus(int32_t time);
// What a read of $4015 would return now, without acknowledging the frame
// interrupt or bringing the channels up to date.
uint8_t apuPeekStatus();
void apuRunUntil(int32_t time);
// What apuRunUntil does, for the frame scheduler's calls between lines: the
// channels' work may wait for the next call that reads or changes them
// (register accesses, apuRunUntil, the end of the frame).
void apuAdvanceTo(int32_t time);
void apuEndFrame(int32_t time);
int32_t earliestIrq();
int initApu();
// The CPU clock the sample stream is made for: the cycles of a second of frames.
int32_t cpuCyclesPerSecond(bool pal);
void apuReset(bool palTiming, int initialDac);
// After the saved fields were loaded: re-times the interrupts.
void apuStateRestored();
void apuSetOutput(SampleBuffer* buffer);
void apuSetVolume(double v);

// The sample buffer's end of frame: publishes the samples of the frame that
// apuEndFrame(time) just closed. Call right after it, with the same time.
void sampleBufferEndFrame(int32_t time);
