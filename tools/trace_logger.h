// The "Trace Logger" window: the last N instructions the CPU ran (30,000 at
// first), with the fields chosen, those a condition picks or only code not
// logged before; the newest show live and all can be saved to a file.
#pragma once

#include <string>

#include "core/trace_ring.h"
#include "platform/platform.h"

namespace traceLogger {
enum Control {
  startButton = 2301,
  linesEdit = 2302,
  conditionEdit = 2303,
  newCodeBox = 2304,
  firstField = 2310,  // one box per TraceField
  list = 2320,
  saveButton = 2321,
  status = 2322,
  refreshBox = 2323,
};
}  // namespace traceLogger

enum TraceField : int {
  bytesField,
  instructionField,
  registersField,
  flagsField,
  beamField,
  cycleField,
  frameField,
  traceFieldCount
};

// The line of an instruction with the fields that are on.
std::string traceRecordText(const TraceRecord& record, const bool (&fields)[traceFieldCount]);

DialogTemplate traceLoggerTemplate();
void traceLoggerProc(Dialog& dialog, const DialogEvent& event);
// The newest instructions and the count, as they stand.
void showTraceTail(Dialog& dialog);
