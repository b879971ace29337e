// SIGTERM and SIGINT end a run as the desktop's close box ends a session: the
// frame in progress finishes and the program shuts down in order, removing its
// shared memory blocks. A second signal ends the program at once.
#pragma once

void watchStopSignals();
// The signal that asked the run to stop, or 0.
int stopSignal();
