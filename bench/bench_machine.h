// The one headless machine the benchmark cases share, started as
// orvandine-run starts it; its pump counts frames and ends a run of
// framesPerRun.
#pragma once

#include <cstdint>
#include <string>

constexpr int framesPerRun = 60;

// Started once and never shut down, as the runner's machine stays up for its run.
bool startedMachine();
// Frames the machine has run since it started.
int64_t framesRun();
// Loads the image as the Open command does; false when it did not load.
bool loadBenchImage(const std::string& path);
