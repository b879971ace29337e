// orvandine: the desktop program. The command line is the arguments joined by
// single spaces, taken whole as the image path.
#include <string>

#include "app/startup.h"
#include "core/memory_blocks.h"
#include "platform/platform.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/stop_signals.h"

int main(int argc, char** argv) {
  takeWriteSignalsAsErrors();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int status;
  {
    QtPlatform desktop;
    installPlatform(&desktop);
    // SIGTERM and SIGINT close the program as its close box does.
    StopSignals closeSignals([&desktop] { desktop.requestClose(); });
    status = appMain(commandLine);
    // The memory blocks live until the process ends, after the configuration is saved.
    blockDirectory.releaseAll();
  }
  installPlatform(nullptr);
  return status;
}
