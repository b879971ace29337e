/*
 * Carries SIGTERM and SIGINT out of signal context through a non-blocking pipe into the Qt event
 * loop, where the stop action runs as ordinary code.
 */
#include "platform/qt/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onStopSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
}

void setStopHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) : stop_(std::move(stop)) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
    char bytes[16];
    // Emptying the pipe lets several signals that arrived together cause one stop.
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    stop_();
  });
  setStopHandler(onStopSignal);
}

StopSignals::~StopSignals() {
  if (!notifier_) return;
  // The default action returns before the pipe closes, so the handler isn't left with a closed
  // descriptor.
  setStopHandler(SIG_DFL);
  notifier_.reset();
  close(signalPipe[0]);
  close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}
