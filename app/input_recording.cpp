#include "app/input_recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/shell.h"
#include "cart/image_path.h"
#include "core/bus.h"
#include "core/front_end.h"
#include "core/machine_state.h"
#include "core/output_file.h"
#include "core/timing_model.h"
#include "input/pads.h"
#include "platform/command_ids.h"
#include "ppu/video_output.h"

namespace {

struct Recording {
  std::unique_ptr<OutputFile> file;
  std::string path;
  long long frames = 0;                // frames recorded so far
  uint16_t written[2] = {0xFF, 0xFF};  // the pads as the script has them now
};

Recording recording;

constexpr const char* buttonNames[8] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"};

void closeRecording() {
  if (!recording.file) return;
  recording.file->commit();
  recording = Recording{};
  platform().checkMenuItem(cmdRecordInput, false);
}

// Every line reaches the file at once, so a crash loses nothing recorded.
bool writeLine(const std::string& line) {
  if (recording.file->write(line.data(), line.size()) && std::fflush(recording.file->file()) == 0)
    return true;
  const std::string problem =
      recording.file->problem().empty() ? std::strerror(errno) : recording.file->problem();
  const std::string path = recording.path;
  closeRecording();
  reportError("Couldn't write the input recording \"" + path + "\": " + problem +
              ". The recording has stopped.");
  return false;
}

std::string padLine(long long frame, int pad, uint16_t bits) {
  return std::to_string(frame) + " " + std::to_string(pad + 1) + " " + padScriptButtons(bits) +
         "\n";
}

}  // namespace

std::string padScriptButtons(uint16_t padBits) {
  std::string text;
  for (int bit = 0; bit < 8; ++bit) {
    if (padBits & (1u << bit)) continue;
    if (!text.empty()) text += ' ';
    text += buttonNames[bit];
  }
  return text.empty() ? "-" : text;
}

bool recordingInput() { return recording.file != nullptr; }

void recordInputCommand() {
  if (!machine.imageLoaded) {
    reportError("No image loaded (Record Input)");
    return;
  }
  if (recordingInput()) {
    reportError("Input is already being recorded into \"" + recording.path +
                "\". Stop Recording first.");
    return;
  }
  std::string path;
  if (!platform().askSavePath(mainWindow(), path, {FileFilter{"Pad script", "*.txt"}}, "txt"))
    return;
  auto file = std::make_unique<OutputFile>(path, OutputFile::inPlace);
  if (!file->isOpen()) {
    reportError("Couldn't create the input recording \"" + path + "\": " + file->problem());
    return;
  }
  // What was typed into the file dialog reached the key state too, as taps:
  // the first poll reads them away, the second gives the keys really held.
  pollPads();
  pollPads();
  recording.file = std::move(file);
  recording.path = path;
  // The check mark on "Record Input..." says a recording runs.
  platform().checkMenuItem(cmdRecordInput, true);
  if (!writeLine("# Orvandine input recording of " + imageFileName(imagePath) +
                 ", from a hard reset\n"))
    return;
  // The runner replays a recording in the model it was made in; none named is classic.
  if (exactTiming() && !writeLine("# timing exact\n")) return;
  hardReset();
}

void recordFrame() {
  if (!recordingInput()) return;
  for (int pad = 0; pad < 2; ++pad) {
    const uint16_t bits = padBitsOfLastFrame(pad) & 0xFF;
    if (recording.frames != 0 && bits == recording.written[pad]) continue;
    if (!writeLine(padLine(recording.frames, pad, bits))) return;
    recording.written[pad] = bits;
  }
  recording.frames += 1;
}

void stopRecordingCommand() {
  if (!recordingInput()) return;
  char line[64];
  std::snprintf(line, sizeof line, "# frames %lld crc %08X\n", recording.frames,
                pictureCrc(shownPicture()));
  if (writeLine(line)) closeRecording();
}

bool refusedWhileRecording(const std::string& command) {
  if (!recordingInput()) return false;
  reportError(command + " is off while input is being recorded: the recording would no longer " +
              "match the game. Stop Recording first.");
  return true;
}

void resetInputRecording() { closeRecording(); }
