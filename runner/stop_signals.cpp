/*
 * Records a stop signal in a flag for the run to poll, as a handler may do little more than that.
 */
#include "runner/stop_signals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t caught = 0;

void onStopSignal(int number) { caught = number; }

}  // namespace

void watchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESTART lets interrupted system calls resume instead of failing.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

int stopSignal() { return caught; }
