// orvandine: the desktop program. The command line is the arguments joined by
// single spaces, taken whole as the image path.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <string>

#include "app/startup.h"
#include "core/memory_blocks.h"
#include "platform/qt/qt_platform.h"

namespace {

int signalPipe[2] = {-1, -1};

void onCloseSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the program as its close box does.
bool watchCloseSignals(QtPlatform& platform, std::unique_ptr<QSocketNotifier>& notifier) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [&platform] {
    char bytes[16];
    while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    platform.requestClose();
  });
  struct sigaction action {};
  action.sa_handler = onCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int status;
  {
    QtPlatform desktop;
    installPlatform(&desktop);
    std::unique_ptr<QSocketNotifier> closeSignals;
    watchCloseSignals(desktop, closeSignals);
    status = appMain(commandLine);
    // The memory blocks live until the process ends, after the configuration is saved.
    blockDirectory.releaseAll();
    closeSignals.reset();
  }
  installPlatform(nullptr);
  return status;
}
