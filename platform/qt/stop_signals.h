// SIGTERM and SIGINT delivered to the Qt event loop: the handler only writes a
// byte to a pipe, and a socket notifier on the loop then runs the stop action,
// so a program closes in order (as through its close box) when it is signalled.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

class StopSignals {
 public:
  // Watches the two signals from now until destruction; false from `watching`
  // when the pipe could not be made (the signals then keep their default).
  explicit StopSignals(std::function<void()> stop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool watching() const { return notifier_ != nullptr; }

 private:
  std::function<void()> stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
};
