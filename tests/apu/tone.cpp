/*
 * Finds the strongest frequency by measuring the power at evenly spaced candidates, first in steps
 * of 1 Hz and then in steps of 0.02 Hz around the best one.
 */
#include "tests/apu/tone.h"

#include <cmath>

namespace {

double power(const std::vector<double>& x, double sampleRate, double frequency) {
  // Goertzel recurrence for one frequency.
  const double w = 2.0 * M_PI * frequency / sampleRate;
  const double coefficient = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (double v : x) {
    const double s0 = v + coefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

double scan(const std::vector<double>& x, double sampleRate, double low, double high, double step) {
  // Starting below any real power lets the first candidate win even for silence. On a tie the
  // lower frequency stays.
  double best = low, bestPower = -1;
  for (double f = low; f <= high; f += step) {
    const double p = power(x, sampleRate, f);
    if (p > bestPower) {
      bestPower = p;
      best = f;
    }
  }
  return best;
}

}  // namespace

double strongestFrequency(const std::vector<int16_t>& samples, double sampleRate, double low,
                          double high) {
  if (samples.empty()) return 0;
  double mean = 0;
  // The mean is removed because a constant level would add power at low frequencies.
  for (int16_t s : samples) mean += s;
  mean /= static_cast<double>(samples.size());
  std::vector<double> x;
  x.reserve(samples.size());
  for (int16_t s : samples) x.push_back(s - mean);
  const double coarse = scan(x, sampleRate, low, high, 1.0);
  return scan(x, sampleRate, coarse - 1.0, coarse + 1.0, 0.02);
}
