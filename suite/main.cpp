// quillmerehold: the companion editor of the emulator's shared memory blocks.
#include <QApplication>
#include <QMessageBox>
#include <QStatusBar>
#include <cstdlib>
#include <iostream>

#include "platform/posix/message_transport.h"
#include "platform/qt/stop_signals.h"
#include "suite/command_line.h"
#include "suite/hex_format.h"
#include "suite/suite_link.h"
#include "suite/suite_window.h"

namespace {

bool displayAvailable() {
  for (const char* setting : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(setting);
    if (value && *value) return true;
  }
  return false;
}

// A failure before the window opens: on stderr, and in a box for a user who
// started the editor from the emulator rather than from a terminal.
int failToStart(int& argc, char** argv, const std::string& text) {
  std::cerr << "quillmerehold: " << text << '\n';
  if (displayAvailable()) {
    QApplication application(argc, argv);
    QMessageBox::critical(nullptr, QStringLiteral("Quillmerehold"), QString::fromStdString(text));
  }
  return 1;
}

int runEditor(int& argc, char** argv, const std::string& name) {
  std::string error;
  std::unique_ptr<DescribedBlock> block = DescribedBlock::open(name, error);
  if (!block) return failToStart(argc, argv, error);

  // The process id names this window, as it names the emulator's.
  const auto self = static_cast<WindowHandle>(getpid());
  MessageSocket socket;
  if (!socket.open(self))
    return failToStart(argc, argv,
                       "the message folder " + messageSocketFolder() +
                           " cannot be used: it must be yours and closed to other users");
  SuiteRegistration registration;
  switch (registerOrHandOver(registration, block->address(), self)) {
    case StartOutcome::handedOver:
      return 0;
    case StartOutcome::failed:
      return failToStart(argc, argv,
                         "another editor window for this emulator is running but does not answer");
    case StartOutcome::registered:
      break;
  }

  QApplication application(argc, argv);
  const WindowHandle emulator = block->address().emulator;
  SuiteWindow window(emulator);
  window.addBlock(std::move(block));
  window.listen(socket);
  // SIGTERM and SIGINT close the window as its close box does, so that its
  // message socket and its registration are removed and the emulator does not
  // take them for a live suite.
  StopSignals closeSignals([&window] { window.close(); });
  window.show();
  if (!announceToEmulator(emulator, self))
    window.statusBar()->showMessage(
        QStringLiteral("The emulator window %1 does not answer; the block is shown all the same")
            .arg(QString::fromStdString(hexAddress(emulator, 8))));
  return application.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const Invocation call = parseArguments(std::vector<std::string>(argv + 1, argv + argc));
  switch (call.mode) {
    case Invocation::Mode::help:
      std::cout << usageText;
      return 0;
    case Invocation::Mode::usageError:
      std::cerr << usageText;
      return 2;
    case Invocation::Mode::dump:
      return runDump(call.blockName, std::cout, std::cerr);
    case Invocation::Mode::poke:
      return runPoke(call.blockName, call.offset, call.value, std::cerr);
    case Invocation::Mode::editor:
      return runEditor(argc, argv, call.blockName);
  }
  return 2;
}
